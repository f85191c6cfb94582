#include "browser/browser_engine.h"

#include <QCoreApplication>

namespace kestrava {

void PrepareBrowserEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace kestrava
