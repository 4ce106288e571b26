// The viewer's style: the platform's own, except that the tool bar and menu
// bar extension icons are read from Qt's built-in images as PNG directly,
// when they are first drawn.
// Read through QIcon's file loading, each asks every image-format plug-in
// whether it reads the file, which loads them all before the first window
// shows.
#pragma once

#include <QIcon>
#include <QProxyStyle>

#include <optional>

namespace talvane::skimlet {

class CSkimletStyle : public QProxyStyle
{
    Q_OBJECT
public:
    CSkimletStyle();

    QIcon standardIcon(
        StandardPixmap icon, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;

private:
    // Made at the first request; an icon without an engine when Qt's images
    // are missing.
    mutable std::optional<QIcon> m_horizontal;
    mutable std::optional<QIcon> m_horizontalRtl;
    mutable std::optional<QIcon> m_vertical;
};

// Reads the PNG images as the sizes of one icon, with no other format tried;
// an empty icon when one cannot be read.
QIcon ReadPngIcon(const QStringList& paths);

} // namespace talvane::skimlet
