/// The commander, its commands and their results.
#include <optional>

#include "framework/simple_enumerator.h"
#include "oxar/com/errors.h"
#include "suite/jobs/cache_builder.h"
#include "suite/jobs/classes.h"
#include "suite/jobs/worker_pool.h"

namespace oxar::suite {
namespace {

// Holds a reference to the argument set, not a copy, and NextTask reads it when the command's turn
// comes. The pool counts commands itself, so "command 3" in an error message is the third one
// taken, whatever number it carries.
class RasterCommand final : public Implements<Unknown, IRasterCommand> {
public:
    OXAR_CLASS(RasterCommand, CLSID_RasterCommand);
    using Implements::Implements;

    HRESULT Initialize(BSTR name, int32_t number, IPropertySet* arguments) override {
        number_ = number;
        arguments_ = arguments;
        return Store(name_, name);
    }
    HRESULT GetName(BSTR* name) override { return CopyOut(name_, name); }
    HRESULT GetNumber(int32_t* number) override { return CopyOut(number_, number); }
    HRESULT GetArguments(IPropertySet** arguments) override { return arguments_.CopyTo(arguments); }

private:
    String name_;
    int32_t number_ = 0;
    ComPtr<IPropertySet> arguments_;
};

class CommandResult final : public Implements<Unknown, ICommandResult> {
public:
    OXAR_CLASS_NAME(CommandResult);
    explicit CommandResult(HRESULT code) : code_(code) {}

    HRESULT GetCode(HRESULT* code) override { return CopyOut(code_, code); }

private:
    const HRESULT code_;
};

// Runs on the caller's thread, where the command's objects may be used. A null command ends the
// supply with S_FALSE; an unknown name or bad arguments fail it, so no further command is taken
// while those already submitted finish.
HRESULT NextTask(IRasterCommands* commands, BuildOrderReader& reader, WorkerPool::Task& task) {
    ComPtr<IRasterCommand> command;
    OXAR_RETURN_IF_FAILED(commands->NextCommand(command.Put()));
    if (!command) return S_FALSE;
    const BString name = Get(command, &IRasterCommand::GetName);
    if (name != build_command::kName) return ReportError(E_INVALIDARG, u"there is no command " + name.Text());

    BuildOrder order;
    OXAR_RETURN_IF_FAILED(reader.Read(Get(command, &IRasterCommand::GetArguments), order));
    return Store(task, [order = std::move(order)](Worker& worker, TaskOutcome&) {
        // The builder is made on the worker by its first order and stays in the worker afterwards,
        // so later orders find the map and cooker open.
        if (!worker.kept.has_value()) worker.kept.emplace<CacheBuilder>();
        return std::any_cast<CacheBuilder&>(worker.kept).Build(order, worker.tracker);
    });
}

// The pool outlives Execute so that its workers keep their maps for the next call. A new worker
// count, Stop or a failed run discards it, and the next Execute makes another.
class MultithreadedCommander final : public Implements<Unknown, IMultithreadedCommander> {
public:
    OXAR_CLASS(MultithreadedCommander, CLSID_MultithreadedCommander);
    using Implements::Implements;

    HRESULT SetWorkerCount(int32_t count) override {
        if (count < 0) return E_INVALIDARG;
        workers_.reset();
        return Store(worker_count_, count);
    }

    // Destroying the pool joins its threads, so the workers' maps and cookers are gone when this
    // returns.
    HRESULT Stop() override {
        workers_.reset();
        return S_OK;
    }

    HRESULT SetFailureLimit(int32_t count) override { return Store(failure_limit_, count); }

    // Results come in the order in which commands end, which need not be the order given. A
    // command's own failure shows in its result and does not fail the call; S_FALSE means that a
    // stop left work undone, and the results are still handed out.
    HRESULT Execute(IRasterCommands* commands, ITrackCancel* tracker, IEnumCommandResults** results) override {
        OXAR_CLEAR_OUT(results);
        if (!commands) return E_INVALIDARG;
        std::vector<ComPtr<ICommandResult>> ended;
        const HRESULT result = Guarded([&] {
            BuildOrderReader reader;
            const auto next_task = [&](WorkerPool::Task& task) { return NextTask(commands, reader, task); };
            // Commands dropped by a stop get no result, so there can be fewer results than
            // commands.
            const auto task_ended = [&](const TaskOutcome& task) { ended.push_back(Make<CommandResult>(task.code)); };
            if (!workers_) workers_.emplace(worker_count_);
            return workers_->Run({next_task, task_ended, tracker, failure_limit_}, u"command");
        });
        if (FAILED(result)) Stop();
        OXAR_RETURN_IF_FAILED(result);
        OXAR_RETURN_IF_FAILED(EnumerateSnapshot(ended, results));
        return result;
    }

private:
    // The pool raises zero to one worker.
    int32_t worker_count_ = 0;
    int32_t failure_limit_ = kNoFailureLimit;
    std::optional<WorkerPool> workers_;
};

}  // namespace

ObjectMapEntries CommanderClasses() {
    return {Entry<RasterCommand>(), Entry<MultithreadedCommander>()};
}

}  // namespace oxar::suite
