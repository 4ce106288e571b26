// The water-side plant diagram: a plant of 10 loops and 60 pieces of
// equipment (chillers, boilers, towers with links between the loops, coils
// in stacks) built, arranged, composed and painted.
#include "bench/QtBenchmarkMain.h"

#include "talvane/diagrams/ViewCompDiagram.h"

#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

using namespace talvane::diagrams;

namespace {

// Builds a plant in memory and times its way from loops to painted picture. SyntheticPlant owns
// the loops and equipment, while the role lists hold plain pointers into them, so it has to
// outlive each CPlant built from it. The benchmark gives CPlant a callback that picks loops by
// type; Build, Arrange, ComposePlant and PaintPlantScene then run in that order, each working on
// what the earlier steps produced.
struct SyntheticPlant
{
    std::vector<std::unique_ptr<CBDLCirculationLoop>> loops;
    std::vector<std::unique_ptr<CBDLPlantEquipment>> equipment;

    CBDLPlantEquipment* Equipment(int command)
    {
        auto e = std::make_unique<CBDLPlantEquipment>();
        e->command = command;
        // Taken before the push, so the first piece gets 1 and the numbers run on to 60 across all
        // commands.
        e->reference = static_cast<int>(equipment.size()) + 1;
        e->row = 0;
        equipment.push_back(std::move(e));
        // The pointer stays good while the vector grows, since growth moves the unique_ptrs and
        // not the objects they own.
        return equipment.back().get();
    }

    SyntheticPlant()
    {
        // 4 chilled-water, 4 hot-water and 2 condenser loops; 6 pieces each.
        const int types[] = {1, 1, 1, 1, 4, 4, 4, 4, 9, 9};
        std::vector<CBDLPlantEquipment*> chillers;
        for (int i = 0; i < 10; ++i) {
            auto l = std::make_unique<CBDLCirculationLoop>();
            l->loopType = types[i];
            l->subtype = 1;
            l->reference = 1000 + i;
            // Type 1 is supplied by command 65, type 4 by 66, and the remaining type, 9, by 68.
            const int supplier = types[i] == 1 ? 65 : types[i] == 4 ? 66 : 68;
            for (int k = 0; k < 2; ++k) {
                CBDLPlantEquipment* e = Equipment(supplier);
                l->roles[0].push_back(e);
                if (supplier == 65)
                    chillers.push_back(e);
            }
            for (int k = 0; k < 4; ++k)
                l->roles[1].push_back(Equipment(k < 2 ? 48 : 55));
            loops.push_back(std::move(l));
        }
        // Runs after all loops exist, because it reaches into the last two. The eight chillers
        // alternate between them: 0 goes to loop 8, 1 to loop 9, 2 to loop 8. They are the same
        // objects as in roles[0], so the equipment count stays at 60.
        for (std::size_t i = 0; i < chillers.size(); ++i)
            loops[8 + i % 2]->roles[3].push_back(chillers[i]);
    }
};

void LayOutAndPaint(benchmark::State& state)
{
    SyntheticPlant source;
    // Keeps the order of source.loops; a type that no loop has gives an empty list.
    const CPlant::LoopSource loops = [&](int type) {
        std::vector<CBDLCirculationLoop*> out;
        for (const auto& l : source.loops)
            if (l->loopType == type)
                out.push_back(l.get());
        return out;
    };
    PlantNames names;
    names.name = [](int command, int reference) {
        return "Component " + std::to_string(command) + "-" + std::to_string(reference);
    };
    QImage image(1200, 900, QImage::Format_RGB32);
    const QFont font;
    std::size_t arrows = 0;
    for (auto _ : state) {
        // A new plant for each pass, so Build does not start from an earlier result.
        CPlant plant;
        plant.Build(loops);
        PlantExtent extent;
        plant.Arrange(extent);
        const PlantScene scene = ComposePlant(plant, extent, names);
        arrows = scene.arrows.size();
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::black);
        // Needs the extent that Arrange filled in. Each axis is scaled on its own to fill the
        // image: an extent of 2400 x 900 gives 0.5 across and 1 down.
        const QTransform fit(double(image.width()) / extent.width, 0, 0, double(image.height()) / extent.height, 0, 0);
        PaintPlantScene(painter, scene, fit, font, 1.0, true, false);
    }
    state.counters["arrows"] = static_cast<double>(arrows);
}
BENCHMARK(LayOutAndPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
