// The diagram data of the floors: every FLOOR names (C-DIAGRAM-DATA) a
// DiagData component of the building database that carries the floor's
// shape-view settings and its link to a drawing (CADFileComp). Several floors
// may share one. These functions keep the links whole: every floor gets a
// DiagData, a floor can get a copy of its own, and the user is asked whether
// a change of a shared one is meant for the active floor only.
//
// The building database and the BDL model are reached through
// DiagramDataModel, which the program fills from them and tests by hand.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace talvane::planview {

class DiagramDataModel
{
public:
    virtual ~DiagramDataModel() = default;
    virtual std::vector<std::string> CADFiles() const = 0;
    virtual std::vector<std::string> DiagDataNames() const = 0;
    // Creates a DiagData named as proposed (or as the database makes it
    // unique) and returns its final name; empty on failure.
    virtual std::string CreateDiagData(const std::string& proposed) = 0;
    virtual void DeleteDiagData(const std::string& name) = 0;
    // The rule list "DiagDataDefaulting" on the DiagData.
    virtual void DefaultDiagData(const std::string& name) = 0;
    virtual void SetDiagDataCADFile(const std::string& name, const std::string& cadFile) = 0;
    // Copies every property of source into target; false on failure.
    virtual bool CopyDiagData(const std::string& target, const std::string& source) = 0;
    // A name not yet used by any DiagData, derived from the proposal.
    virtual std::string UniqueDiagDataName(const std::string& proposed) const = 0;

    // FLOOR references in model order.
    virtual std::vector<int> Floors() const = 0;
    virtual std::string FloorName(int floor) const = 0;
    // C-DIAGRAM-DATA: nullopt when it cannot be read or is unset.
    virtual std::optional<std::string> FloorDiagData(int floor) const = 0;
    // Writes C-DIAGRAM-DATA (user value); false when the model refused it.
    virtual bool SetFloorDiagData(int floor, const std::string& name) = 0;
};

// What an assignment did: false when a default DiagData could not be made;
// the floors whose write the model refused are listed.
struct DiagramDataAssignment
{
    bool ok = true;
    std::vector<int> refusedFloors;
};

// Creates the default DiagData (named defaultName, defaulted by its rule
// list) with the drawing, when one is given; the created name, empty on
// failure.
std::string CreateDefaultDiagramData(
    DiagramDataModel& model, const std::string& defaultName, const std::string& cadFile = {});
// Gives every floor without a valid DiagData the default one (created when
// missing, with the project's drawing when it has exactly one).
DiagramDataAssignment AssignDiagramDataToAllFloors(DiagramDataModel& model, const std::string& defaultName);
// The floors whose C-DIAGRAM-DATA names the DiagData (exact comparison).
std::vector<int> GetFloorsUsingDiagData(const DiagramDataModel& model, const std::string& diagData);
// Gives the floor a copy of its DiagData named "<floor> UI DiagData"; a
// copy that cannot be filled is removed again. True when the floor now
// names its own copy.
bool MakeFloorDiagDataUnique(DiagramDataModel& model, int floor);

// The question whether a change to a DiagData that other floors share is
// meant for the active floor only. sharingFloorNames lists the names of all
// floors sharing it in model order, the active one among them at
// activeIndex.
std::string ModifyOnlyActiveFloorQuestion(
    const std::string& changeText, const std::vector<std::string>& sharingFloorNames, int activeIndex);
inline constexpr const char* kModifyOnlyActiveFloorCaption = "Modify Only Active Floor?";
// Asks it (Yes: the active floor only, No: all, Cancel: neither); false and
// nothing asked when fewer than 2 floors share the DiagData or the active
// index is out of range.
bool AskModifyOnlyActiveFloor(
    int* answer, const std::string& changeText, const std::vector<std::string>& sharingFloorNames, int activeIndex);

}
