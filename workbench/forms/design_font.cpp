/*
 * Gives forms the design dialog font, listing fallback families after the classic dialog face.
 */
#include "forms/design_font.h"

#include <QFont>
#include <QWidget>

namespace kestrava {
namespace {

constexpr const char* DialogFace = "MS Sans Serif";

} // namespace

QStringList DesignFaces(const char* face)
{
    QStringList faces{QString::fromUtf8(face)};
    // Only the classic dialog face gets fallbacks, and the name must match exactly as given.
    if (faces.first() == QLatin1String(DialogFace))
        faces << QStringLiteral("Microsoft Sans Serif") << QStringLiteral("Liberation Sans") << QStringLiteral("Arial");
    return faces;
}

void UseDesignFont(QWidget& form)
{
    QFont font = form.font();
    // Setting the whole family list lets Qt use the first family that is installed.
    font.setFamilies(DesignFaces(DialogFace));
    font.setPointSizeF(8.25);
    form.setFont(font);
}

} // namespace kestrava
