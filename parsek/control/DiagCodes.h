// Named codes of the MSG1 and MSG2 diagnostics (their numbers are part of
// the listing and the host's error record). Generated once from the catalogue;
// a new diagnostic gets a name here and a row in DiagCatalog.cpp.
#pragma once

#include <cstdint>

namespace parsek {

enum class Msg1 : std::int16_t {
    UnrecognizableMacroCommand = -39, // unrecognizible macro command
    IncludeRecursive = -38, // include recursive
    IncludesTooDeep = -37, // too many includes nested
    IncludeUnreadable = -36, // cant read include file
    IncludeNameMissing = -35, // include file name missing
    MacroNameMissing = -34, // macro name missing
    MacroRedefined = -33, // macro redefined
    MacroArgMissing = -32, // macro arg missing
    EvalArgumentTooLong = -31, // #eval argument .gt. 64 chars
    MacroTableCapacityExceeded = -30, // macro table capacity exceeded
    MacroArgumentMissing = -29, // macro argument missing
    MacroMissingIncorrectNoArgs = -28, // macro ] missing or incorrect no of args
    MacroStackOverflow = -27, // macro stack overflow
    UndefinedMacro = -26, // undefined macro name referenced
    IfBlocksNestedMore32Deep = -25, // if blocks nested more than 32 deep
    MoreOneElseIfBlock = -24, // more than one else in if block
    UnmatchedEndif = -23, // unmatched endif
    FoundElseOutsideIfBlock = -22, // found else outside of  if block
    FatalError = -21, // *********** FATAL ERROR ***********
    EvalBadOperator = -20, // #eval : bad operator
    MacroMore32Args = -19, // macro has more than 32 args
    EvalSqrtArgNegative = -18, // #eval : sqrt arg negative
    EvalBadFunctionName = -17, // #eval : bad function name
    BadKeywordReserve = -16, // bad keyword for ##reserve
    NumberMissingReserve = -15, // number missing in ##reserve
    BadNumberCharacter = -14, // bad character in number field
    ReserveFirstLineInput = -13, // ##reserve must be first line in input
    SetResultTooLong = -12, // ##set result .gt. 64 chars  d
    EndFileInsideIfBlock = -11, // End Of File inside ##if  block
    EndFileInsideDefBlock = -10, // End Of File inside ##def block
    More32MacrosNested = -9, // more than 32 macros nested
    FoundElseifOutsideIfBlock = -8, // found ##elseif outside of  if block
    LiteralNotClosed = -7, // literal closing quote/asterisk missing
    MacroParametricRun = -6, // macro can not request PARAMETRIC run
    DefDef1Nested = -5, // ##def or ##def1 nested
    Set1InsideDef = -4, // ##set1 inside ##def
    EvalLogLog10ArgumentNegative = -3, // #eval : log or log10 argument negative
    EvalNegativeBase = -2, // #eval : in A ** B, A is negative
    EvalDivisorZero = -1, // #eval : divisor is zero
    EvalAsinAcosArgument = 0, // #eval : asin or acos argument > 1
    ParametricNeedsInput = 1, // PARAMETRIC-INPUT REQUIRES PREVIOUS INPUT
    NameNotAllowed = 2, // NAME NOT ALLOWED WITH THIS COMMAND
    UnknownCommand = 3, // UNKNOWN COMMAND
    ComputeBeforeInput = 4, // COMPUTE BEFORE MATCHING INPUT
    ComputeOutOfOrder = 5, // THIS COMPUTE COMMAND IS OUT OF ORDER
    ForNotFirstKeyword = 6, // FOR MUST BE FIRST KEYWORD
    UnknownKeyword = 7, // UNKNOWN KEYWORD or PREVIOUS .. MISSING
    IllegalCodeword = 8, // ILLEGAL CODEWORD
    SymbolInsteadOfNumber = 9, // FOUND SYMBOL INSTEAD OF NUMBER
    SymbolTableFull = 10, // SYMBOL TABLE FULL
    MemoryCapacityExceeded = 11, // MEMORY CAPACITY EXCEEDED
    PreviousValueInForce = 12, // PREVIOUS VALUE IN FORCE
    NotImplementedYet = 13, // NOT IMPLEMENTED YET
    UndefinedSymbol = 14, // SYMBOL PREVIOUSLY UNDEFINED
    GeometryDataReplacesLocationData = 15, // GEOMETRY DATA REPLACES LOCATION DATA
    LibraryValueReplaced = 16, // KEYWORD LIBRARY VALUE BEING REPLACED
    KeywordGivenTwice = 17, // KEYWORD PREVIOUSLY GIVEN A VALUE
    MissingTerminator = 18, // MISSING TERMINATOR FOR PREV COMMAND
    NameRequired = 19, // NAME IS REQUIRED FOR THIS COMMAND
    NumberInsteadOfSymbol = 20, // FOUND NUMBER INSTEAD OF SYMBOL
    ExpectedLoadRangeNextKeyword = 21, // EXPECTED A LOAD RANGE AS NEXT KEYWORD
    UnknownOption = 22, // UNKNOWN OPTION
    NoEquipmentSpecifiedNumber = 23, // NO EQUIPMENT SPECIFIED FOR THIS NUMBER
    BadEquipmentTypeDataIgnored = 24, // BAD EQUIPMENT TYPE - DATA IGNORED
    SizeNotGivenPeakDemandSize = 25, // SIZE NOT GIVEN, PEAK DEMAND SIZE ASSUMED
    NoHeatingEquipmentDefined = 26, // NO HEATING EQUIPMENT HAS BEEN DEFINED
    NoCoolingEquipmentDefined = 27, // NO COOLING EQUIPMENT HAS BEEN DEFINED
    NoCoolingTowerDefinedDefaultUsed = 28, // NO COOLING TOWER DEFINED, DEFAULT USED
    StructureCannotInteriorWindow = 29, // STRUCTURE cannot be in interior WINDOW
    SwitchSetLoHiUndefined = 30, // SWITCH-SET-LO and/or -HI is undefined
    NoLoadManagementMayCausePoor = 31, // NO LOAD-MANAGEMENT MAY CAUSE POOR OPRN
    FetchedFromLibrary = 32, // THIS ITEM HAS BEEN FETCHED FROM LIBRARY
    BlankError = 33,
    SavedFilesAssumed = 34, // SAVED FILES FROM PREVIOUS RUN ASSUMED
    MixedParameterTypes = 35, // MIXED PARAMETER TYPES IN LIST
    DiagnosticAboveAbort = 36, // DIAGNOSTIC LEVEL IS ABOVE ABORT LEVEL
    WrongLibraryEntryType = 37, // LIBRARY ENTRY IS NOT CORRECT TYPE
    DatesNotInSequence = 38, // DATES NOT IN SEQUENCE
    BlankWarning = 39,
    RunPeriodOverOneYear = 40, // RUN-PERIOD SPANS MORE THAN ONE YEAR.
    SetDefaultNotAllowed = 41, // SET-DEFAULT NOT ALLOWED FOR THIS COMMAND
    MisplacedKeyword = 42, // MISPLACED KEYWORD
    ValuesTempRadtRequired = 43, // VALUES, TEMP, OR RADT REQUIRED
    SwitchSetLoGreaterSwitchSet = 44, // SWITCH-SET-LO greater than SWITCH-SET-HI
    ShadingCoefGlassTypeCodeNot = 45, // SHADING-COEF with GLASS-TYPE-CODE not OK
    OnlyOneBlindLayerPerStructure = 46, // Only one BLIND LAYER per STRUCTURE AR
    StructureRequiresOneGlassLayer = 47, // STRUCTURE requires one glass layer
    DefaultLibraryEmpty = 48, // DEFAULT LIBRARY has no entries
    IllegalParametricCommand = 49, // ILLEGAL COMMAND IN PARAMETRIC RUN
    SkipToTerminator = 50, // WILL SKIP TO NEXT TERMINATOR
    Unused51 = 51, // unused
    NotEnoughDataCurveFitType = 52, // NOT ENOUGH DATA FOR CURVE-FIT TYPE
    PointsNotIndependentFitNotAllowed = 53, // POINTS NOT INDEPENDENT - FIT NOT ALLOWED
    ThermocycleRequiresCompressionChlr = 54, // THERMOCYCLE REQUIRES A COMPRESSION CHLR
    MaterialPropertyNotPositive = 55, // A MATERIAL property is zero or negative
    WallWithoutHeatCapacity = 56, // WALL has no heat capacity.  U-VALUE used
    LibraryWithoutUnits = 57, // LIBRARY does not begin with UNITS record
    TooManyLibraryEntries = 58, // Num of LIBRARY entries exceeds maximum
    LibraryUnitsMismatch = 59, // LIBRARY UNITS do not match INPUT UNITS
    LibraryFetchTooDeep = 60, // Max of 300 recursive lib fetchs exceeded
    LightOtherShould0Space = 61, // LIGHT-TO-OTHER should be 0 in this SPACE
    SyntaxError = 62, // SYNTAX ERROR
    MissingLeftParenthesis = 63, // MISSING LEFT PARENTHESIS
    UnbalancedParenthesis = 64, // UNBALANCED PARENTHESIS
    WrongNumberOfParameters = 65, // WRONG NUMBER OF PARAMETERS
    ListNotClosed = 66, // LIST DID NOT END WITH   )
    EmptyList = 67, // EMPTY LIST
    YearNotSpecified = 68, // YEAR NOT SPECIFIED
    IntWallTypeChangedAdiabatic = 69, // INT-WALL-TYPE is changed to ADIABATIC
    BadNumericValue = 70, // ERROR IN NUMERIC INPUT VALUE
    ExpectedThru = 71, // EXPECTED    THRU
    IntWallTypeChangedAir = 72, // INT-WALL-TYPE has been changed to AIR
    TypeNotFirstKeyword = 73, // TYPE    NOT FIRST KEYWORD
    ImproperCommandSequence = 74, // IMPROPER COMMAND SEQUENCE
    DatesOutOfSequence = 75, // DATES NOT IN SEQUENCE
    InvalidMonth = 76, // INVALID MONTH ABBREVIATION
    AirWallCannotUseLayerdConstruction = 77, // AIR WALL cannot use LAYER'd CONSTRUCTION
    InsufficientData = 78, // INSUFFICIENT DATA
    OpenQuoteNotAsterisk = 79, // OPEN-QUOTE IS NOT AN ASTERISK
    UValueTooSmallIntWall = 80, // U-VALUE too small for INT-WALL-TYPE=AIR
    NextNotUsedAdiabaticWall = 81, // NEXT-TO is not used for ADIABATIC WALL
    LikeItself = 82, // CANNOT LIKE SOMETHING TO ITSELF
    TooManyConstants = 83, // EXCEEDED LIMIT OF 20 CONSTANTS
    ExpressionStackFull = 84, // EXCEEDED STACK CCAPACITY
    UnrecognizableData = 85, // UNRECOGNIZABLE DATA
    SkipToParenthesisOrTerminator = 86, // WILL SKIP TO NEXT   )   OR  TERMINATOR
    CloseQuoteMissing = 87, // CLOSE-QUOTE NOT FOUND BEFORE END OF CARD
    ListNeedsParentheses = 88, // List must be enclosed in parentheses
    WrongParameterType = 89, // WRONG TYPE OF PARAMETER
    IllegalSymbol = 90, // ILLEGAL SYMBOL
    OutSideHiNotGreaterOut = 91, // OUT-SIDE-HI NOT GREATER THAN OUT-SIDE-LO
    ExpressionInSubCommand = 92, // Expressions not allowed in sub-commands
    IncorrectAmountHourlyData = 93, // INCORRECT AMOUNT OF HOURLY DATA
    HourReferencedTwice = 94, // HOUR REFERENCED TWICE
    StartingHourGreaterEndingHour = 95, // STARTING HOUR GREATER THAN ENDING HOUR
    DayReferencedTwice = 96, // DAY REFERENCED TWICE
    UValueAdiabaticWeightingFactors = 97, // U-VALE/ADIABATIC bad for WEIGHTING FAC's
    InconsistencyZazuviUnit = 98, // INCONSISTENCY IN ZAZUVI UNIT
    ForLibRunOutputUnitMeaningless = 99, // FOR LIB RUN OUTPUT UNIT IS MEANINGLESS
    PolygonDataWillTakePrecedence = 100, // POLYGON DATA WILL TAKE PRECEDENCE
    LessThreeVerticesSpecified = 101, // Less than three VERTICES specified
    VerticesNotCounterClockwise = 102, // VERTICES are not counter-clockwise
    TwoVerticesIdentical = 103, // Two VERTICES are identical
    NextUnusedInternalInteriorWall = 104, // NEXT-TO unused in INTERNAL INTERIOR WALL
    InternalWallNeedsConstructionLayers = 105, // INTERNAL WALL needs CONSTRUCTION LAYERS
    MultiplierBelowOne = 106, // MULTlt1 will multiply WINDOWS/DOORS also
    TypeDiffersFromLiked = 107, // TYPE must match TYPE in liked command
    TypeRequired = 108, // TYPE must be specified for this command
    ExpressionNotAllowed = 109, // Expression not allowed for this keyword
    IllegalCommandZef2DefaultLibrary = 110, // Illegal command in ZEF-2 DEFAULT Library
    KeyFileUnitsMismatch = 111, // Keyw file units do not match input units
    Unused112 = 112,
    Unused113 = 113,
    Unused114 = 114,
    Unused115 = 115,
    Unused116 = 116,
    Unused117 = 117,
    Unused118 = 118,
    Unused119 = 119,
    Unused120 = 120,
};

enum class Msg2 : std::int16_t {
    DefaultNamedValue = 1,
    DefaultNamedValueNarrow = 2,
    DefaultValue = 3,
    DefaultValueNarrow = 4,
    DefaultNamedText = 5,
    DefaultNamedTextNarrow = 6,
    DefaultText = 7,
    DefaultTextNarrow = 8,
    InputNamedValue = 9,
    InputNamedValueNarrow = 10,
    InputValue = 11,
    InputValueNarrow = 12,
    InputNamedText = 13,
    InputNamedTextNarrow = 14,
    InputText = 15,
    InputTextNarrow = 16,
    UndefinedName = 17, // {A2:32} was referenced on line{I3:6} but never defined.
    ValueAboveMaximum = 18, //  VALUE GREATER THAN MAXIMUM OF {E2:13.4}
    ListTooLong = 19, //  EXCEEDED LIST MAXIMUM OF{I2:4} ITEMS
    LiteralTooLong = 20, //  LITERAL LONGER THAN{I2:3} CHARACTERS. EXCESS IGNORED
    NameAlreadyUsed = 21, // The name {A3:32} was already used on line {I2:5}
    CommandRequired = 22, // INPUT DATA MUST INCLUDE AT LEAST ONE  {A2:16} COMMAND
    ItemMaximumExceeded = 23, // EXCEEDED MAXIMUM FOR THIS ITEM OF{I2:5}
    ErrorTextEcho = 24,
    ErrorKeywordText = 25, //                                              {A3:16} = {A4:32}
    InsufficientDataFor = 26, // Insufficient data for {A2:32}
    DataFor = 27, //         DATA FOR     {A2:32}
    ValueNotBetween = 28, // VALUE NOT BETWEEN{F2:14.4} AND{F3:14.4}
    NotFoundInLibrary = 29, // {A2:32} not found in LIBRARY
    ReferencedAsOtherKind = 30, // SYMBOL WAS REFERENCED ON LINE{I2:5} AS A   {A3:16}
    LikeNamedValue = 31,
    LikeNamedValueNarrow = 32,
    LikeValue = 33,
    LikeValueNarrow = 34,
    LikeNamedText = 35,
    LikeNamedTextNarrow = 36,
    LikeText = 37,
    LikeTextNarrow = 38,
    FromNamedValue = 39,
    FromNamedValueNarrow = 40,
    FromValue = 41,
    FromValueNarrow = 42,
    FromNamedText = 43,
    FromNamedTextNarrow = 44,
    FromText = 45,
    FromTextNarrow = 46,
    WarningTextEcho = 47,
    CautionKeywordText = 48, //                                              {A3:16} = {A4:32}
    NoValueDefaultAssumed = 49, // NO {A2:16}, DEFAULT ASSUMED
    IfThenSpecified = 50, // If {A2:16} is {A3:16}, then {A4:16} must be specified.
    LocationUndefinedShadingMayError = 51, // LOCATION UNDEFINED.  SHADING MAY BE IN ERROR
    NoInput = 52, // NO   {A2:16}  INPUT
    LikedNotSameType = 53, // LIKED {A2:16} NOT SAME TYPE
    NotLegalVariableType = 54, // {A2:16} NOT LEGAL TYPE FOR VARIABLE-TYPE
    ItemAboveMaximum = 55, // ITEM {I2:2}={I3:3} MAXIMUM ALLOWED IS {I4:3}
    IfMustBeInput = 56, // IF {A2:16} IS {A3:8},{A4:16} MUST BE INPUT
    IfShouldBeInput = 57, // IF {A2:16} IS {A3:8},{A4:16} SHOULD BE INPUT
    ParentNotDefined = 58, // A PARENT {A3:16} must be defined before you can define this {A2:16}
    AreaUsedHourly = 59, // {A2:16} + {A3:16} X AREA is used in hourly calculation.
    IfCannotBeUsed = 60, // IF {A2:16} IS {A3:8}, {A4:16} CANNOT BE USED
    MislocatedCommand = 61, // MISLOCATED {A2:16} COMMAND
    NumberAboveMaximum = 62, // NUMBER OF {A2:16} = {I3:3} MAXIMUM ALLOWED IS {I4:3}
    CustomWeightingTooFewSurfaces =
        63, // Custom weighting factors cannot be calculated for SPACE {A2:32} since it has fewer than tw
    DestinationLightHeatFromNotAllowed =
        64, //  Destination for LIGHT HEAT from {A2:32} is a {A3:16} - That is not allowed.
    SpaceDelayedWallsDelayedFloorsDelayed =
        65, // SPACE {A2:32} has {I3:3} delayed walls ,{I4:3} delayed floors and {I5:3} delayed ceilings.
    CustomWeightingFurniture =
        66, // Custom weighting factors cannot be calculated for SPACE {A2:32} because it has furniture b
    CustomWeightingSolarFractions =
        67, // Custom weighting factors cannot be calculated for space {A2:32} because the of the sum of
    ReferencedAs = 68, // {A2:16} REFERENCED AS A {A3:16} IN {A4:16}
    ThereLeastRunPeriodsDesignDays = 69, // There must be at least {I2:1} RUN-PERIODs or DESIGN-DAYs defined
    SpaceNoExteriorSurfaces = 70, // SPACE{A2:32} has no exterior surfaces
    InCustomWeightingFactorCalculationSpace =
        71, // In the custom weighting factor calculation for space {A2:32} the solar fractions sum to {F
    Incompatible = 72, // {A2:16} AND {A3:16} ARE INCOMPATIBLE
    FileEmptyOrMissing = 73, // FILE {A2:8} EMPTY OR MISSING
    ExteriorWallNegativeArea = 74, // EXTERIOR-WALL {A2:32} defined on line{I3:7} has a negative net area
    DefaultsAlsoChanged = 75, // DEFAULTS FOR {A2:16} WILL ALSO BE CHANGED
    DuplicateLibraryName = 76, // Duplicate name in library input. {A2:16} already used on line {I3:5}
    CanNotSimulateLayersGivenWall = 77, // Can not simulate LAYERS {A2:32} as given. The wall is too thick or too dense.
    BothRequired = 78, //  {A2:28} MUST BOTH BE SPECIFIED
    CannotSimulateLayersGivenWallToo =
        79, // Cannot simulate LAYERS {A2:32} as given. The wall is too thin or too light. THICKNESS and/
    BadFunctionPosition = 80, // BAD POSITION OF FUNCTION COMMAND
    InteriorWallNegativeArea = 81, // INTERIOR-WALL {A2:32}defined on line{I3:7} has a negative net area
    NotFoundDefaultUsed = 82, // {A2:32} is not found. A default will be used.
    IfEnteredInputRequired = 83, // IF {A2:16} IS ENTERED A CORRESPONDING {A3:16} MUST BE INPUT
    IfEnteredInputRequiredNarrow = 84, // IF {A2:16} IS ENTERED A CORRESPONDING {A3:16} MUST BE INPUT
    MustBeGreater = 85, //  {A2:16} MUST BE GREATER THAN {A3:16}
    IsNotSystemTypeAllowsRefrigerated =
        86, // {A2:32} is not a SYSTEM-TYPE that allows refrigerated casework.  Only SZRH, VAVS, RHFS, HP
    ToAllowRefrigerationZoneFirstZone =
        87, // TO ALLOW REFRIGERATION, ZONE {A2:32} MUST BE THE FIRST ZONE DEFINED IN SYSTEM {A3:32}
    NoDataAfterError = 88, // {A2:32} has no data due to previous error
    WarningMessage189UnusedNotifyZef = 89, // Warning message #189 unused - notify ZEF-2 support
    OneIsRequired = 90, // {A2:16} {A3:32} has no {A4:16} - one is required
    NotAttached = 91, // {A2:16} {A3:32} is not attached to any {A4:16}
    WindowXBelowFrame =
        92, // WINDOW is mispositioned on WALL or FRAME is too wide. WINDOW X value ({F2:10.2}) should be
    WindowYBelowFrame =
        93, // WINDOW is mispositioned on WALL or FRAME is too wide. WINDOW Y value ({F2:10.2}) should be
    WindowTooWideMispositionedHorizontallyWindow =
        94, // WINDOW is too wide or is mispositioned horizontally. WINDOW X value ({F2:10.2}) + glass WI
    WindowTooHighMispositionedVerticallyWindow =
        95, // WINDOW is too high or is mispositioned vertically. WINDOW Y value ({F2:10.2}) + glass HEIG
    ThisWindowMultiplierUsingMultiplierNot =
        96, // This WINDOW has MULTIPLIER ={F2:7.2}. Using a MULTIPLIER not equal to 1.0 on a WINDOW in a
    TheParentExteriorWallWindowMultiplier =
        97, // The parent EXTERIOR-WALL of this WINDOW has MULTIPLIER ={F2:7.2}. This will cause an inacc
    SwitchingControlRequiresGlassTypeFrom =
        98, // Switching control requires GLASS-TYPE from WINDOW library (GLASS-TYPE-CODE=1000 or above).
    SwitchingControlRequiresGlassTypeSw =
        99, // Switching control requires GLASS-TYPE-SW from WINDOW LIBRARY (GLASS-TYPE-CODE=1000 or abov
    GlassTypeGlassTypeSwHave =
        100, // GLASS-TYPE and GLASS-TYPE-SW have different number of PANES. Check the requested GLASS-TYP
    ForSwitchControlDaylightLevelVisible =
        101, // For SWITCH-CONTROL = DAYLIGHT-LEVEL, the visible transmittance for GLASS-TYPE-SW ({F2:5.3}
    TheUnswitchedSwitchedGlassTypeCodes =
        102, // The UNSWITCHED ({I2:5}) and SWITCHED ({I3:5}) GLASS-TYPE-CODEs for this WINDOW are not a l
    TrombeWallNoWallParameters = 103, // TROMBE WALL {A2:32} has no WALL-PARAMETERS
    SumOfTwoAboveOne = 104, // {A2:16} + {A3:16}> 1 . This makes no physical sense.
    SumOfThreeAboveOne = 105, // {A2:16} + {A3:16} + {A4:16} > 1. The sum should be 1.0 or less.
    SlatAngleMinLessEqualSlat =
        106, // SLAT-ANGLE-MIN must be less or equal SLAT-ANGLE-MAX. SLAT-ANGLE-MIN : {F2:12.5} SLAT-ANGLE
    BlindCoverMinLessEqualBlind =
        107, // BLIND-COVER-MIN must be less or equal BLIND-COVER-MAX. BLIND-COVER-MIN : {F2:12.5} BLIND-C
    SlatAngleWithinRangeSlatAngle =
        108, // SLAT-ANGLE must be within the range of SLAT-ANGLE-MIN and SLAT-ANGLE-MAX. SLAT-ANGLE-MIN :
    BlindCoverWithinRangeBlindCover =
        109, // BLIND-COVER must be within the range of BLIND-COVER-MIN and BLIND-COVER-MAX. BLIND-COVER-M
    TheSpecifiedMinimumBlindCoverCannot =
        110, // The specified minimum blind cover, {F2:5.3}, cannot be less than the fraction of the windo
    ErrorStructureLayerFoundExpected = 111, // Error in STRUCTURE, layer {I2:2}: Found   : {A3:16} Expected: {A4:32}
    GasesAdjacentBlindNotSameGap =
        112, // Gases adjacent to blind{I2:1} are not the same.{A3:16} GAP 1 : {F4:11.6} GAP 2 : {F5:11.6}
    ErrorStructureLastLayerFoundExpected = 113, // Error in STRUCTURE, last layer: Found   : {A2:16} Expected: {A3:32}
    ErrorBlindControlAdjustmentTypeShould =
        114, // Error in blind control: Adjustment type {A2:32} for {A3:5} should be {A4:16}
    ErrorBlindControlAdjustmentTypeRequires =
        115, // Error in blind control: Adjustment type {A2:32} for {A3:5} requires a schedule of type: {A
    PositionIncomplete = 116, // {A3:16} position number {I2:2} is  incomplete or undefined
    IllegalLibraryEntry = 117, // Illegal entry {A2:16} on line{I3:7} in library {A4:16}
    LtgCalcMethodLuminaireLampRequires =
        118, // LTG-CALC-METHOD = LUMINAIRE-LAMP requires that LUMINAIRE-TYPE and LAMP-TYPE be specified.
    LtgCalcMethodLumensPowerRequires =
        119, // LTG-CALC-METHOD = LUMENS-POWER requires that COEF-OF-UTIL, TOT-POWER-INPUT, and TOT-LAMP-L
    LuminaireConfigurationLightingSystemDoesNot =
        120, // LUMINAIRE configuration in LIGHTING-SYSTEM does not match any of the configurations accept
    LampSizeSelectedLampTypeDoes =
        121, // Lamp size in selected LAMP-TYPE does not match lamp size accepted by the specified LUMINAI
    BallastTypeSpecifiedCannotUsedCategory =
        122, // BALLAST-TYPE specified cannot be used with the CATEGORY specified for LAMP-TYPE. For FULL-
    TypeDayScheduleDoesNotMatch = 123, // TYPE for DAY-SCHEDULE {A2:32} does not match TYPE for SCHEDULE {A3:32}
    IfThenDefinedEach = 124, // If {A2:16} is {A3:16} then {A4:16} must be defined for each {A5:16}.
    HasBeenChanged = 125, // {A2:16} has been changed to {F3:6.4}
    SumLightSpaceLightOtherLight = 126, // Sum of LIGHT-TO-SPACE, LIGHT-TO-OTHER, and LIGHT-TO-RETURN > 1.0
    DaylightingSetPointFcSpaceWill =
        127, // Daylighting SET POINT #{I2:1} ({F3:8.1} FC) for SPACE {A4:32} will be reset to the electri
    ReferenceInconsistent =
        128, // The reference to {A2:32} is inconsistent with its definition: the reference expected a def
    ReferenceInconsistent2 =
        129, // The reference to {A2:32} is inconsistent with its definition: the reference expected a def
    ReferenceInconsistent3 =
        130, // The reference to {A2:32} is inconsistent with its definition: the reference expected a def
    CustomWeightingDeconvolution =
        131, // The custom weighting factor calculation for space {A2:32}, weighting factor type{I3:4} fai
    CustomWeightingSingularMatrix =
        132, // The custom weighting factor calculation for space {A2:32} has resulted in a singular matri
    CustomWeightingOutputFailed =
        133, // The custom weighting factor calculation for space {A2:32} failed in subroutine WFQOUT duri
    CalculationAirTemperatureCustomWeightingFactors =
        134, // Calculation of air temperature custom weighting factors failed for space {A2:32} in subrou
    ForMetircInputSupplyHiTemp =
        135, // For metirc input, SUPPLY-HI-TEMP and SUPPLY-LO-TEMP or SUPPLY-HI-RATIO AND SUPPLY-LO-RATIO
    InSystemSincePlenumZonesDefined =
        136, // In SYSTEM {A2:32} since PLENUM ZONES are defined RETURN-AIR-PATH has been changed to PLENU
    ZoneTerminalTypeOtherSvavOnly =
        137, // ZONE {A2:32} has a TERMINAL-TYPE other than SVAV; this is only allowed for a ZONE supplied
    PiuInducedAirZone =
        138, // PIU ZONE {A2:32} in SYSTEM {A3:32} has {A4:32} specified as its INDUCED-AIR-ZONE.  This is
    PiuInducedAirZone2 =
        139, // PIU ZONE {A2:32} in SYSTEM {A3:32} has {A4:32} specified as its INDUCED-AIR-ZONE.  This is
    InSystemButNoHaveSpecified =
        140, // In SYSTEM {A5:32} {A2:16} is {A3:16}, but no {A4:16} have been specified to be served by t
    ZonePlenumNotLegalInducedAir = 141, // ZONE {A2:32}, as a PLENUM, is not a legal INDUCED-AIR-ZONE
    AlreadyReferenced = 142, // {A2:32} is already referenced by {A3:32} or one of its BLOCK-CHARGEs.
    NotReferencedByRate = 143, // {A2:32} is defined, but is not referenced by any UTILITY-RATE.
    AlreadyReferencedByCharges = 144, // {A2:32} is already referenced by {A3:32} or one of its BLOCK-CHARGES.
    AlreadyReferencedCannotAlso =
        145, // {A2:32} is already referenced by {A3:32} or one of its BLOCK-CHARGES.  It cannot also be r
    NotReferencedByRateOrCharge = 146, // {A2:32} is defined, but is not referenced by any UTILITY-RATE or BLOCK-CHARGE.
    IsUsedButSchFlagNot = 147, // {A2:16} is used but SCH-FLAG is not defined. SCH-FLAG value of 1.0 assumed.
    BlockChargeTouSeasonLinkedItself = 148, // BLOCK-CHARGE {A2:32} is TOU-SEASON-LINKed to itself.
    BlockChargesBothTouSeasonLinked =
        149, // BLOCK-CHARGES {A2:32} and {A3:32} must both be TOU-SEASON-LINKed to one another.
    BlockChargeTouSeasonLinkReferences =
        150, // BLOCK-CHARGE {A2:32} TOU-SEASON-LINK references {A3:32} which is not included in this UTIL
    WhenBlocksCumulativeEachSuccessiveSize =
        151, // When BLOCKS-ARE CUMULATIVE, each successive size entry must be at least as large as the pr
    WhenBlockxTypeKwhKwLimitsum =
        152, // When BLOCKx-TYPE = KWH/KW-LIMITSUM, each successive entry in LIMITS-x must be at least as
    ListItemsExceedMaximum = 153, // Total list items for this command exceed maximum of {I2:4}
    AlreadyAttached = 154, // Cannot attach {A2:16} {A3:32}; it is already attached to {A4:16} {A5:32}
    EngineMessage = 155, // {A2:128}
    EngineKeywordMessage = 156, // {A3:16} in {A5:32} has {A2:128}
    NoUserDefault = 157, // {A2:16} cannot be given a user defined default
    ExpressionTooLong = 158, // Expression is too long. Maximum allowed length is{I2:5}
    MemoryRequestExceeded =
        159, // Memory request for {B2:8@3} bytes exceeded BDL total storage capacity of {B2:8@2} bytes.
    MustAttachedSpecified = 160, // {A3:32} must be attached to {A4:16} {A5:32} to be specified as its {A2:16}
    LibraryNamedValue = 161,
    LibraryNamedValueNarrow = 162,
    LibraryValue = 163,
    LibraryValueNarrow = 164,
    LibraryNamedText = 165,
    LibraryNamedTextNarrow = 166,
    LibraryText = 167,
    LibraryTextNarrow = 168,
    UserDefaultNamedValue = 169,
    UserDefaultNamedValueNarrow = 170,
    UserDefaultValue = 171,
    UserDefaultValueNarrow = 172,
    UserDefaultNamedText = 173,
    UserDefaultNamedTextNarrow = 174,
    UserDefaultText = 175,
    UserDefaultTextNarrow = 176,
    BecauseSunspaceCannotControlZoneSystem =
        177, // Because it is a SUNSPACE, {A2:32} cannot be the CONTROL-ZONE for SYSTEM {A3:32}
    CannotSpecifiedDueIncorrectValidHave =
        178, // {A2:32} cannot be specified as a {A3:16} due to incorrect {A4:16}; valid {A3:16} must have
    NameTruncated = 179, // {A2:12} longer than {I3:2} characters. Name will be truncated.
    BlankLine = 180,
    MacroTracebackSkipped = 181, // Macro traceback skipped: only {I2:6} words left in the macro text area.
    TextPastColumn80 = 182, // Text past column 80 of line{I2:6} is not read.
    DataRecordNotWritten = 183, // A record of the simulation data could not be written.
};

} // namespace parsek
