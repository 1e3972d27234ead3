#include "python/arguments.h"
#include "python/bindings.h"
#include "python/sweep_rows.h"

#include "study/sweep_player.h"
#include "tables/table_row.h"

#include <pybind11/stl.h>

#include <array>
#include <chrono>
#include <future>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace kristall::python {

namespace {

// How often the waiting interpreter looks for Ctrl+C while the sweep plays; after a stop each
// thread ends its current run (a few tens of milliseconds at most), so Ctrl+C takes well under
// a second.
constexpr std::chrono::milliseconds SIGNAL_CHECK_INTERVAL{20};

const tables::TableDeclaration& askedTable(const std::string& name) {
    if (const tables::TableDeclaration* table = tables::tableNamed(name)) {
        return *table;
    }
    throw py::value_error("tables must name " + tables::tableNameList() + "; got " +
                          py::repr(py::str(name)).cast<std::string>());
}

// Plays the plan on its threads while this thread, holding no lock of the interpreter's, looks
// for Ctrl+C: KeyboardInterrupt stops the sweep (each thread ends its current run) and is raised
// once every thread has ended.
void playWatchingSignals(const study::StudyPlan& plan, SweepRows& rows) {
    std::packaged_task<study::SweepOutcome(std::stop_token)> play([&](std::stop_token stop) {
        const study::Channels channels;
        study::SweepHooks hooks;
        hooks.stop = std::move(stop);
        hooks.makeRowSink = [&rows] { return rows.newThreadSink(); };
        return study::playSweep(plan, channels, hooks);
    });
    std::future<study::SweepOutcome> outcome = play.get_future();
    bool interrupted = false;
    {
        const py::gil_scoped_release unlocked;
        // Joined, after a request to stop, when it goes out of scope, also when this throws.
        std::jthread player(std::move(play));
        while (outcome.wait_for(SIGNAL_CHECK_INTERVAL) != std::future_status::ready) {
            const py::gil_scoped_acquire locked;
            if (PyErr_CheckSignals() != 0) {
                interrupted = true;
                player.request_stop();
                break;
            }
        }
    }
    if (interrupted) {
        throw py::error_already_set();
    }
    const study::SweepOutcome ended = outcome.get();
    if (ended.stopped) {
        // Memory does not fail, so only a thread that could not start stops a sweep here.
        throw std::runtime_error(ended.failure.empty() ? "the sweep stopped" : ended.failure);
    }
}

py::dict playSweep(study::StudyPlan plan, const std::vector<std::string>& tableNames) {
    std::vector<const tables::TableDeclaration*> asked;
    for (const std::string& name : tableNames) {
        const tables::TableDeclaration& table = askedTable(name);
        const std::size_t channel = study::channelOf(table.kind);
        if (!plan.produces[channel]) {
            plan.produces[channel] = true;
            asked.push_back(&table);
        }
    }
    SweepRows rows(asked, plan.tableForm);
    playWatchingSignals(plan, rows);
    py::dict columns;
    for (const tables::TableDeclaration* table : asked) {
        columns[py::str(table->name.data(), table->name.size())] =
            columnsToPython(rows.inFieldOrder(*table));
    }
    return columns;
}

} // namespace

void bindSweep(py::module_& module) {
    module.def(
        "sweep_tables",
        [](const py::object& speed, const py::object& crystals, const py::object& pause,
           const py::object& seed, const py::object& update, const py::object& size,
           const py::object& edges, const py::object& runs, const py::object& stopAfter,
           const py::object& jobs, const std::vector<std::string>& tables,
           const py::object& nucleation, const py::object& attempts, const py::object& delays) {
            using study::Setting;
            PlanArguments arguments;
            arguments.series(Setting::Speed, speed);
            arguments.series(Setting::Crystals, crystals);
            arguments.series(Setting::Pause, pause);
            arguments.series(Setting::Seed, seed);
            arguments.update(update);
            arguments.size(size);
            arguments.edges(edges);
            arguments.nucleation(nucleation);
            if (!attempts.is_none()) {
                arguments.series(Setting::Attempts, attempts);
            }
            arguments.delays(delays);
            arguments.number(Setting::Runs, runs);
            arguments.number(Setting::StopAfter, stopAfter);
            arguments.number(Setting::Jobs, jobs);
            return playSweep(arguments.checked(false), tables);
        },
        py::arg("speed"), py::arg("crystals"), py::arg("pause"), py::arg("seed"), py::arg("update"),
        py::arg("size"), py::arg("edges"), py::arg("runs"), py::arg("stop_after"), py::arg("jobs"),
        py::arg("tables"), py::arg("nucleation") = py::none(), py::arg("attempts") = py::none(),
        py::arg("delays") = py::none(),
        R"(sweep_tables(speed, crystals, pause, seed, update, size, edges, runs, stop_after, jobs, tables)

Plays a sweep as kristall-run does and returns a dict from each table asked for
to its columns, each as table_columns gives it. Each setting is (value, items),
items a list of tuples (first, bound, step, shown); size None or (value, items),
items a list of tuples (width, height, shown); kristall.sweep is the front of
this function.)");
}

} // namespace kristall::python
