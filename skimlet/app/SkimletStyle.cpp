#include "skimlet/app/SkimletStyle.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QWidget>

namespace talvane::skimlet {
namespace {

constexpr const char* kImages = ":/qt-project.org/styles/commonstyle/images/";

QStringList images(const char* stem, std::initializer_list<int> sizes)
{
    QStringList paths;
    for (const int size : sizes)
        paths << QString("%1%2-%3.png").arg(kImages, stem).arg(size);
    return paths;
}

} // namespace

QIcon ReadPngIcon(const QStringList& paths)
{
    QIcon icon;
    for (const QString& path : paths) {
        QImageReader reader(path, "png");
        // Only the PNG reader built into Qt: no plug-in is asked.
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull())
            return {};
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

CSkimletStyle::CSkimletStyle() = default;

QIcon CSkimletStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    QIcon* held = nullptr;
    QStringList paths;
    if (icon == SP_ToolBarHorizontalExtensionButton) {
        const bool rtl = (widget ? widget->layoutDirection() : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
        held = rtl ? &m_horizontalRtl : &m_horizontal;
        paths = images(rtl ? "toolbar-ext-h-rtl" : "toolbar-ext-h", {8, 16, 32});
    } else if (icon == SP_ToolBarVerticalExtensionButton) {
        held = &m_vertical;
        paths = images("toolbar-ext-v", {5, 10, 20});
    }
    if (held) {
        if (held->isNull())
            *held = ReadPngIcon(paths);
        if (!held->isNull())
            return *held;
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

} // namespace talvane::skimlet
