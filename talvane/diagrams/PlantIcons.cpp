/*
 * Loads the plant pictures as SVG renderers on first use, keeps them for the life of the program,
 * and paints them for callers that pass an icon number.
 */
#include "talvane/diagrams/PlantIcons.h"

#include "common/ProgramSettings.h"

#include <QPainter>
#include <QSvgRenderer>

#include <map>
#include <memory>

namespace talvane::diagrams {

QString PlantIconFolder() { return QString::fromStdString(talvane::common::GetProgramDirectory()) + "Icons/Plant/"; }

// The map keeps ownership of the renderer, so callers must not delete the pointer they get.
QSvgRenderer* PlantIconPicture(int id)
{
    // Keyed by the file, so a program folder changed by a test reads afresh.
    static std::map<QString, std::unique_ptr<QSvgRenderer>> pictures;
    const QString file = PlantIconFolder() + QString::number(id) + ".svg";
    auto it = pictures.find(file);
    if (it == pictures.end()) {
        auto picture = std::make_unique<QSvgRenderer>(file);
        if (!picture->isValid())
            picture.reset();
        // A failed load is stored too, as null, so a missing or broken file is tried once and not
        // again on each paint.
        it = pictures.emplace(file, std::move(picture)).first;
    }
    return it->second.get();
}

bool DrawPlantIcon(QPainter& painter, int id, const QRectF& where)
{
    QSvgRenderer* picture = PlantIconPicture(id);
    if (!picture)
        return false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    picture->render(&painter, where);
    painter.restore();
    return true;
}

} // namespace talvane::diagrams
