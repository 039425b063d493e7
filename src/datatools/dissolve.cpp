/// The dissolve: the rows are sorted by a key, and each run of equal keys becomes one row.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "datatools/basic_geoprocessor.h"
#include "datatools/group_summary.h"
#include "datatools/inputs.h"
#include "datatools/output_class.h"
#include "datatools/shape_field.h"
#include "datatools/tool_progress.h"
#include "oxar/suite/data_layers.h"
#include "platform/kernos/values.h"
#include "platform/quire/map_queries.h"

namespace oxar::carto {
namespace {

struct DissolveInput {
    ITable* table = nullptr;
    BSTR key_field = nullptr;
    int32_t key_index = -1;
    /// Null stands for all rows.
    ComPtr<ISelectionSet> selection;
    std::optional<int32_t> row_count;
};

HRESULT DescribeInput(ITable* table, bool use_selection, BSTR key_field, DissolveInput& input) {
    input.table = table;
    input.key_field = key_field;
    input.key_index = IndexOfField(table, View(key_field));
    if (input.key_index < 0)
        return ReportError(E_INVALIDARG, String::Format(u"the input has no field '%s'", View(key_field)));
    if (use_selection) {
        input.selection = Get(As<IDisplayTable>(table), &IDisplayTable::GetDisplaySelectionSet);
        if (!input.selection) return ReportError(E_FAIL, u"the input has no selection");
    }
    if (CanGetRowCount(table)) {
        input.row_count =
            use_selection ? Get(input.selection, &ISelectionSet::GetCount) : Get(table, &ITable::GetRowCount, nullptr);
    }
    return S_OK;
}

HRESULT CreateDissolveOutput(const GeoprocessingContext& context, ITable* input, IFields* fields, IDatasetName* name,
                             ToolOutput& output) {
    output.dataset = OpenExistingOutput(name);
    if (output.dataset) return Supports<ITable>(output.dataset) ? S_OK : E_NOINTERFACE;
    ComPtr<IWorkspace> workspace;
    OXAR_RETURN_IF_FAILED(OpenOutputWorkspace(name, workspace));

    if (Supports<IFeatureClassName>(name)) {
        const auto features = ResolveInputFeatureClass(input);
        if (!features) return ReportError(E_INVALIDARG, u"the input has no features");
        if (!LayerClassOf(input)) return ReportError(E_FAIL, u"only a layer can be dissolved into features");
        OXAR_RETURN_IF_FAILED(PromotePointShapeField(features, FindShapeField(fields)));
        return CreateFeatureClass(context, name, workspace, features, fields, output);
    }
    const auto datasets = workspace.As<IFeatureWorkspace>();
    if (!datasets) return E_FAIL;
    ComPtr<ITable> table;
    OXAR_RETURN_IF_FAILED(datasets->CreateTable(Get(name, &IDatasetName::GetName), fields, MakeUid(CLSID_Row), nullptr,
                                                BString(u""), table.Put()));
    output.dataset = table;
    output.created = true;
    return S_OK;
}

/// A group from this many shapes up is united on another thread.
constexpr int32_t kShapesForAThread = 16;
/// How many closed groups may wait for their rows, for each thread that unites: enough that a group whose union takes
/// long holds back the rows after it, but not the unions of the groups after it.
constexpr size_t kGroupsAheadOfAThread = 8;

/// Two at least, so that a union that takes long leaves the others a thread.
size_t UnionThreadCount() {
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 8);
}

/// The outcome of a union, carried back to the thread that inserts its row.
struct United {
    HRESULT result = S_OK;
    ComPtr<IErrorInfo> error;
};

/// Unites groups on a few threads, in the order that they were handed in. Threads are started as there is work for
/// them. Unions that have not begun when it is destroyed are dropped; it waits for those that have.
class UnionThreads {
public:
    explicit UnionThreads(size_t most_threads) : most_threads_(most_threads) {}
    UnionThreads(const UnionThreads&) = delete;
    UnionThreads& operator=(const UnionThreads&) = delete;
    ~UnionThreads() {
        {
            const std::scoped_lock lock(mutex_);
            stopping_ = true;
            waiting_.clear();
        }
        work_waiting_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    std::future<United> Add(std::function<United()> unite) {
        std::packaged_task<United()> task(std::move(unite));
        std::future<United> united = task.get_future();
        bool start_thread = false;
        {
            const std::scoped_lock lock(mutex_);
            waiting_.push_back(std::move(task));
            start_thread = waiting_.size() > idle_ && threads_.size() < most_threads_;
        }
        if (start_thread) {
            threads_.emplace_back([this] { Work(); });
        } else {
            work_waiting_.notify_one();
        }
        return united;
    }

private:
    void Work() {
        std::unique_lock lock(mutex_);
        while (true) {
            ++idle_;
            work_waiting_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
            --idle_;
            if (stopping_) return;
            std::packaged_task<United()> task = std::move(waiting_.front());
            waiting_.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    const size_t most_threads_;
    std::vector<std::thread> threads_;  ///< Only the thread that adds unions touches it.
    std::mutex mutex_;                  ///< Guards the rest.
    std::condition_variable work_waiting_;
    std::deque<std::packaged_task<United()>> waiting_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

/// A closed group whose row waits for the union of its shapes.
struct ClosedGroup {
    std::vector<Variant> values;  ///< One for each summary; the union's is empty.
    ComPtr<ITopologicalOperator> shape;
    std::future<United> united;
};

/// Sums up the rows of the open group, and inserts one row when the group is closed. The groups' unions are made on
/// other threads while the next groups are read, and their rows are inserted in the groups' order.
class GroupWriter {
public:
    explicit GroupWriter(int32_t key_index)
        : unions_(UnionThreadCount()),
          most_waiting_(kGroupsAheadOfAThread * UnionThreadCount()),
          key_index_(key_index) {}

    HRESULT Open(ITable* output) {
        OXAR_RETURN_IF_FAILED(output->CreateRowBuffer(buffer_.Put()));
        OXAR_RETURN_IF_FAILED(output->Insert(VARIANT_TRUE, cursor_.Put()));
        syntax_ = Get(As<IDataset>(output), &IDataset::GetWorkspace).As<ISQLSyntax>();
        feature_ = buffer_.As<IFeatureBuffer>();
        return cursor_ && buffer_ ? S_OK : E_FAIL;
    }

    /// Finds the summary's field in the output, and gives it its alias.
    HRESULT AddSummary(const SummaryField& summary) {
        const auto fields = Get(cursor_, &ICursor::GetFields);
        int32_t index = -1;
        if (const auto finder = fields.As<IQualifiedFields>()) {
            finder->FindFieldIgnoringQualifier(BString(summary.output_name), syntax_, &index);
        }
        if (index < 0) return ReportError(E_ABORT, u"the output has no field '" + summary.output_name + u"'");
        if (const auto field = Get(fields, &IFields::GetField, index).As<IFieldEdit>())
            field->SetAliasName(BString(summary.alias));
        summaries_.emplace_back(summary, index);
        return S_OK;
    }

    HRESULT AddRow(IRow* row, Variant key) {
        if (key_ && *key_ != key) {
            OXAR_RETURN_IF_FAILED(CloseGroup());
            if (waiting_.size() >= most_waiting_) OXAR_RETURN_IF_FAILED(InsertFirst());
        }
        key_ = std::move(key);
        for (GroupSummary& summary : summaries_) OXAR_RETURN_IF_FAILED(summary.Add(row));
        return S_OK;
    }

    bool HasRows() const { return key_.has_value(); }

    /// Closes the last group once every row has been read, so that its union is made while the rows before it are
    /// inserted. `Finish` inserts its row, and answers for it.
    void CloseLastGroup() {
        last_closed_ = CloseGroup();
        last_waits_ = SUCCEEDED(last_closed_.value());
    }

    /// Inserts the rows of the closed groups, but the last group's.
    HRESULT InsertClosedGroups() {
        while (waiting_.size() > (last_waits_ ? 1 : 0)) OXAR_RETURN_IF_FAILED(InsertFirst());
        return S_OK;
    }

    HRESULT Finish() {
        HRESULT written = last_closed_ ? *last_closed_ : CloseGroup();
        last_waits_ = false;
        if (SUCCEEDED(written)) written = InsertClosedGroups();
        const HRESULT flushed = cursor_->Flush();
        return FAILED(written) ? written : flushed;
    }

private:
    HRESULT CloseGroup() {
        ClosedGroup group;
        // The smallest text of a group without values is an empty one, but the rows without a key have none.
        const bool keyless = key_ && !key_->HasValue();
        for (GroupSummary& summary : summaries_) {
            if (keyless && summary.IsExtremeOf(key_index_)) {
                group.values.push_back(Variant::Typed(VT_NULL));
            } else {
                group.values.push_back(summary.UnitesShapes() ? Variant() : summary.Value());
            }
            if (summary.UnitesShapes() && feature_) OXAR_RETURN_IF_FAILED(StartUnion(summary.TakeShapes(), group));
            summary.Reset();
        }
        waiting_.push_back(std::move(group));
        return S_OK;
    }

    HRESULT StartUnion(const ComPtr<IGeometryCollection>& shapes, ClosedGroup& group) {
        if (!shapes) return S_OK;
        group.shape = UnionTarget(shapes);
        if (!group.shape)
            return Get(shapes.As<IGeometry>(), &IGeometry::GetShapeKind) == ShapeKind::None ? S_OK : E_FAIL;
        auto unite = [target = group.shape, shapes] {
            SetErrorInfo(0, nullptr);
            United united{Unite(target, shapes)};
            if (FAILED(united.result)) GetErrorInfo(0, united.error.Put());
            return united;
        };
        const bool large = Get(shapes, &IGeometryCollection::GetGeometryCount) >= kShapesForAThread;
        group.united = large ? unions_.Add(std::move(unite)) : std::async(std::launch::deferred, std::move(unite));
        return S_OK;
    }

    /// Waits for the first closed group's union, and inserts its row. After a failure the later groups are dropped, as
    /// if each group had been inserted when it was closed.
    HRESULT InsertFirst() {
        const HRESULT inserted = InsertFront();
        if (FAILED(inserted)) {
            waiting_.clear();
            last_waits_ = false;
        }
        return inserted;
    }

    HRESULT InsertFront() {
        ClosedGroup group = std::move(waiting_.front());
        waiting_.pop_front();
        if (group.united.valid()) {
            const United united = group.united.get();
            if (FAILED(united.result)) {
                SetErrorInfo(0, united.error);
                return united.result;
            }
        }
        for (size_t i = 0; i < summaries_.size(); ++i) {
            if (!summaries_[i].UnitesShapes()) {
                summaries_[i].WriteValue(buffer_, group.values[i]);
            } else if (feature_) {
                OXAR_RETURN_IF_FAILED(feature_->SetShape(group.shape.As<IGeometry>()));
            }
        }
        Variant id;
        return cursor_->InsertRow(buffer_, id.Put());
    }

    /// Destroyed last, so that no union is left running.
    UnionThreads unions_;
    const size_t most_waiting_;
    const int32_t key_index_;
    ComPtr<IRow> buffer_;
    ComPtr<IFeatureBuffer> feature_;
    ComPtr<ICursor> cursor_;
    ComPtr<ISQLSyntax> syntax_;
    std::vector<GroupSummary> summaries_;
    std::optional<Variant> key_;
    /// In the order of their keys.
    std::deque<ClosedGroup> waiting_;
    /// How closing the last group went, once it has been closed.
    std::optional<HRESULT> last_closed_;
    /// Whether the last of the waiting groups is the last group.
    bool last_waits_ = false;
};

HRESULT SortRows(const DissolveInput& input, const ToolProgress& progress, ComPtr<ICursor>& rows) {
    const auto sort = Create<ITableSort>(CLSID_TableSort);
    if (!sort) return E_FAIL;
    sort->SetTable(input.table);
    sort->SetFields(input.key_field);
    sort->SetAscending(input.key_field, VARIANT_TRUE);
    if (input.selection) sort->SetSelectionSet(input.selection);
    progress.ShowMessage(TextId::Sorting);
    if (FAILED(sort->Sort(progress.Tracker()))) return E_ABORT;
    OXAR_RETURN_IF_FAILED(sort->GetRows(rows.Put()));
    return rows ? S_OK : E_FAIL;
}

/// Leaves the last group open.
HRESULT ReadGroups(const DissolveInput& input, const SummarySchema& schema, const ToolProgress& progress,
                   GroupWriter& writer) {
    for (const SummaryField& summary : schema.summaries) OXAR_RETURN_IF_FAILED(writer.AddSummary(summary));
    ComPtr<ICursor> rows;
    OXAR_RETURN_IF_FAILED(SortRows(input, progress, rows));

    progress.ShowMessage(TextId::Dissolving);
    if (progress.HasSteps()) {
        progress.Tracker()->ClearCancelled();
        progress.SetPosition(0);
        progress.ExpectCount(input.row_count);
    }
    while (true) {
        ComPtr<IRow> row;
        OXAR_RETURN_IF_FAILED(rows->NextRow(row.Put()));
        if (!row) return writer.HasRows() ? S_OK : ReportError(E_FAIL, u"the input has no rows");
        Variant key;
        OXAR_RETURN_IF_FAILED(row->GetValue(input.key_index, key.Put()));
        OXAR_RETURN_IF_FAILED(writer.AddRow(row, std::move(key)));
        OXAR_RETURN_IF_FAILED(progress.CheckContinue());
    }
}

/// Leaves the last group's row to be inserted. Groups that were closed before a failure, such as a stop, are inserted
/// all the same, but not the group that was being read.
HRESULT AccumulateGroups(const DissolveInput& input, const SummarySchema& schema, const ToolProgress& progress,
                         GroupWriter& writer) {
    const HRESULT read = ReadGroups(input, schema, progress, writer);
    if (SUCCEEDED(read)) writer.CloseLastGroup();
    const HRESULT inserted = writer.InsertClosedGroups();
    return FAILED(read) ? read : inserted;
}

}  // namespace

HRESULT BasicGeoprocessor::Dissolve(ITable* table, VARIANT_BOOL use_selection, BSTR field, BSTR summaries,
                                    IDatasetName* name, ITable** result) {
    if (result) *result = nullptr;
    if (!table || !name) return E_POINTER;
    if (!Get(table, &IClass::HasObjectIds)) return E_FAIL;
    return Guarded([&] {
        OXAR_RETURN_IF_FAILED(context_.AddInput(table));
        const ToolProgress progress(context_.tracker);
        DissolveInput input;
        OXAR_RETURN_IF_FAILED(DescribeInput(table, use_selection, field, input));
        progress.ExpectCount(input.row_count);

        SummarySchema schema;
        OXAR_RETURN_IF_FAILED(ParseSummaryFields(table, name, View(field), View(summaries), schema));
        ToolOutput output;
        OXAR_RETURN_IF_FAILED(CreateDissolveOutput(context_, table, schema.fields, name, output));

        std::optional<GroupWriter> writer(std::in_place, input.key_index);
        OXAR_RETURN_IF_FAILED(writer->Open(output.dataset.As<ITable>()));
        const HRESULT accumulated = AccumulateGroups(input, schema, progress, *writer);
        const HRESULT finished = SUCCEEDED(accumulated) ? writer->Finish() : accumulated;
        writer.reset();
        if (FAILED(accumulated)) return DeleteFailedOutput(output, accumulated);

        // When only the last group could not be written, the caller still gets the others.
        AddShapeFieldIndex(output.dataset.As<IFeatureClass>());
        if (result) output.dataset.As<ITable>().CopyTo(result);
        return finished;
    });
}

}  // namespace oxar::carto
