/*
 * Gathers the geodatabase classes into one list of map entries, so that its caller needs this
 * function and not the header of each class.
 */
#include "suite/module/classes.h"

#include "suite/geodatabase/event_helpers.h"
#include "suite/geodatabase/field_checker.h"
#include "suite/geodatabase/filters.h"
#include "suite/geodatabase/join_names.h"
#include "suite/geodatabase/joined_table.h"
#include "suite/geodatabase/lists.h"
#include "suite/geodatabase/relationship_class.h"
#include "suite/geodatabase/selection_set.h"
#include "suite/geodatabase/table_sort.h"
#include "suite/geodatabase/workspace_factories.h"

namespace oxar::suite {

// The list is built anew at each call and returned by value. A further class needs its header
// included above, since Entry is instantiated with the class itself, and a line here. Cursors are
// not listed: they take a table in their constructors, and so come from code that has one.
ObjectMapEntries GeodatabaseClasses() {
    return {
        Entry<data::FileWorkspaceFactory>(),
        Entry<data::MemoryWorkspaceFactory>(),
        Entry<data::WorkspaceAccess>(),
        Entry<data::WorkspaceEventsHelper>(),
        Entry<data::WorkspaceEvents2Helper>(),
        Entry<data::SchemaEventsHelper>(),
        Entry<data::WorkspaceName>(),
        Entry<data::TableName>(),
        Entry<data::FeatureClassName>(),
        Entry<data::JoinName>(),
        Entry<data::JoinedTableName>(),
        Entry<data::Field>(),
        Entry<data::Fields>(),
        Entry<data::GeometryDef>(),
        Entry<data::Index>(),
        Entry<data::FieldChecker>(),
        Entry<data::QueryFilter>(),
        Entry<data::SpatialFilter>(),
        Entry<data::TimeSpatialFilter>(),
        Entry<data::TableSort>(),
        Entry<data::RelationshipClassFactory>(),
        Entry<data::JoinFactory>(),
        Entry<data::SelectionTranslator>(),
        Entry<data::NameList>(),
        Entry<data::PairList>(),
    };
}

}  // namespace oxar::suite
