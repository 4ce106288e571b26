/*
 * Reads the application palette anew at each call, so a changed palette shows at the next one; the
 * RgbColor forms drop the alpha channel.
 */
#include "talvane/uikit/SysColors.h"

#include <QGuiApplication>

namespace talvane {

QColor PaletteColor(QPalette::ColorRole role) { return QGuiApplication::palette().color(role); }

QColor PaletteColor(QPalette::ColorGroup group, QPalette::ColorRole role)
{
    return QGuiApplication::palette().color(group, role);
}

RgbColor PaletteRgb(QPalette::ColorRole role) { return FromQColor(PaletteColor(role)); }

RgbColor PaletteRgb(QPalette::ColorGroup group, QPalette::ColorRole role)
{
    return FromQColor(PaletteColor(group, role));
}

}
