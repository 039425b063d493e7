/*
 * Times a one-to-one join between a GeoPackage table and a CSV file, from opening the file to
 * reading the last joined value. Both are written once, before the timed loop. Each pass opens the
 * CSV file afresh, links it to the parcels, shows the link through a new standalone table and
 * walks the joined rows.
 */
#include <benchmark/benchmark.h>

#include <fstream>

#include "oxar/carto/standalone_table.h"
#include "oxar/suite/data_layers.h"
#include "oxar/suite/relationships.h"
#include "support/data_fixtures.h"
#include "support/files.h"

namespace oxar::test {
namespace {

/// Joins a CSV file to a GeoPackage table of as many rows, in another order, and reads a joined field of every row.
void JoinRows(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    const TempFolder folder;
    const ScratchWorkspace workspace(folder / "parcels.gpkg");
    Rows rows;
    std::ofstream csv(folder / "owners.csv");
    csv << "parcel,owner\n";
    for (int32_t i = 0; i < count; ++i) {
        rows.push_back({i, i * 0.5});
        // 7919 is prime and divides none of the counts used, so each parcel number comes up
        // exactly once: of 10,000 rows, row 2 names parcel 15,838 % 10,000 = 5,838. The product
        // needs 64 bits, as 999,999 * 7919 is past the range of int32_t.
        csv << int64_t{i} * 7919 % count << ",Owner " << i << '\n';
    }
    // Flushes the last lines to the file before the table is opened.
    csv.close();
    const auto parcels =
        MakeTable(workspace, u"parcels", {{u"id", FieldType::Integer}, {u"area", FieldType::Double}}, rows);

    for (auto _ : state) {
        ComPtr<ITable> owners;
        OpenTable((folder / "owners.csv").u16string(), {}, owners);
        const auto link =
            Get(Create<IRelationshipClassFactory>(CLSID_RelationshipClassFactory), &IRelationshipClassFactory::Create,
                nullptr, parcels.As<IObjectClass>(), BString(u"id"), owners.As<IObjectClass>(), BString(u"parcel"),
                nullptr, nullptr, RelationshipKind::OneToOne);
        const auto table = Create<IStandaloneTable>(CLSID_StandaloneTable);
        table->SetTable(parcels);
        table.As<IDisplayRelationshipClass>()->DisplayRelationshipClass(link, kJoinMatchingRows);
        const auto joined = table.As<ITable>();
        const int32_t owner = Get(joined, &IClass::FindField, BString(u"owners.owner"));
        const auto cursor = Get(joined, &ITable::Search, nullptr, VARIANT_TRUE);
        // Counting stops at the first row without an owner, so a single gap is enough to make the
        // count fall short.
        int32_t matched = 0;
        while (Get(Get(cursor, &ICursor::NextRow), &IRow::GetValue, owner).HasValue()) ++matched;
        if (matched != count) state.SkipWithError("the join lost rows");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(JoinRows)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace oxar::test
