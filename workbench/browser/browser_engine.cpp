#include "browser/browser_engine.h"

#include "base/workbench_messages.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <unistd.h>

namespace kestrava {

void PrepareBrowserEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine reports its graphics set-up on every start; QT_LOGGING_RULES
    // still brings the report back.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

QString BrowserEngineRefusal()
{
    const bool sandboxTurnedOff =
        qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
        qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox")) ||
        QCoreApplication::arguments().contains(QLatin1String("--no-sandbox"));
    if (geteuid() != 0 || sandboxTurnedOff)
        return {};
    return workbench_messages::BrowserRefusesRoot();
}

} // namespace kestrava
