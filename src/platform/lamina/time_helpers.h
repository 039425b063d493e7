// Time arithmetic that the map, its layers and its tables share.
#pragma once

#include "oxar/suite/time.h"

namespace oxar {

struct IBasicMap;
struct ITable;

class TimeHelpers {
public:
    /// The time step that suits the map: the shortest interval among its time-aware layers, or else about a tenth
    /// of their time extent, or else one day. `window` is how much time one step shows, in the same units.
    static void GetDefaultTimeInterval(IBasicMap* map, double& interval, double& window, oxarTimeUnits& units);

    /// The where clause for the rows whose time meets `time`; with `cumulative`, for all rows up to its end.
    /// `offset` applies the time offset of the definition's owner. E_FAIL when the table lacks the time fields.
    static HRESULT CreateWhereClauseForTime(ITimeValue* time, ITable* table, ITimeTableDefinition* definition,
                                            VARIANT_BOOL cumulative, VARIANT_BOOL offset, oxarTimeRelation relation,
                                            BSTR* where);

    /// The length of one unit; months and longer units are averages. 0 for unknown units.
    static double DaysPerUnit(oxarTimeUnits units);
    /// How much later than its stored times an owner shows its rows; 0 for null.
    static double OffsetInDays(ITimeDataDisplay* display);
};

}  // namespace oxar
