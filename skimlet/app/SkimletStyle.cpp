#include "skimlet/app/SkimletStyle.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <optional>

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

// An icon read from its images only when it is first drawn or measured: the
// menu bar makes its extension button (shown only when the menus do not fit)
// with this icon before the first paint.
class LazyPngIconEngine : public QIconEngine
{
public:
    explicit LazyPngIconEngine(QStringList paths) : m_paths(std::move(paths)) { }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return "LazyPngIconEngine"; }
    QIconEngine* clone() const override { return new LazyPngIconEngine(*this); }

private:
    const QIcon& icon()
    {
        if (!m_icon)
            m_icon = ReadPngIcon(m_paths);
        return *m_icon;
    }

    QStringList m_paths;
    std::optional<QIcon> m_icon;
};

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
    std::optional<QIcon>* held = nullptr;
    QStringList paths;
    if (icon == SP_ToolBarHorizontalExtensionButton) {
        const bool rtl = (widget ? widget->layoutDirection() : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
        held = rtl ? &m_horizontalRtl : &m_horizontal;
        paths = images(rtl ? "toolbar-ext-h-rtl" : "toolbar-ext-h", {8, 16, 32});
    } else if (icon == SP_ToolBarVerticalExtensionButton) {
        held = &m_vertical;
        paths = images("toolbar-ext-v", {5, 10, 20});
    }
    // Qt's built-in images are looked up (not read) now: without them the
    // base style's icon is used. (Asking an icon whether it is null would
    // read its images.)
    if (held && !*held)
        *held = std::all_of(paths.begin(), paths.end(), [](const QString& path) { return QFile::exists(path); })
            ? std::optional<QIcon>(QIcon(new LazyPngIconEngine(paths)))
            : std::optional<QIcon>(QIcon());
    if (held && (*held)->cacheKey() != QIcon().cacheKey()) // an icon with an engine
        return **held;
    return QProxyStyle::standardIcon(icon, option, widget);
}

} // namespace talvane::skimlet
