/*
 * Defines the Python classes RunResult and Field on top of PlayedField. A Field's arguments pass
 * through PlanArguments, which raises ValueError before any object exists; afterwards methods and
 * properties reach the object through initialised() and then idle(). Only run() releases the
 * interpreter's lock while it plays, so it marks the handle busy, and calls from other threads get
 * RuntimeError until it ends. The results go back as RunResult objects, NumPy arrays or dicts of
 * columns; the picture alone is a view of the field's memory.
 */
#include "python/arguments.h"
#include "python/bindings.h"
#include "python/played_field.h"

#include "simulation/field.h"
#include "simulation/picture.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace kristall::python {

namespace {

// How many steps a run makes without the interpreter's lock before it looks for Ctrl+C: a few
// milliseconds of the slowest steps, and a lock taken back a few times per run at most costs
// nothing measurable.
constexpr std::int32_t STEPS_BETWEEN_SIGNAL_CHECKS = 32;

// A pixel holds its grey three times over (red, green and blue are equal in every pixel the
// engine paints); the view reads the least significant byte, blue.
constexpr std::size_t GREY_BYTE =
    std::endian::native == std::endian::little ? 0 : sizeof(Pixel) - 1;
// GREY_BYTE knows two byte orders; on a machine with a mixed one it would point at the wrong byte.
static_assert(std::endian::native == std::endian::little ||
              std::endian::native == std::endian::big);

// The side of a field whose size is not given.
constexpr py::ssize_t SIDE = GROESSE;

// The most crystals whose numbers a 16-bit label holds; a field whose crystals setting allows
// more has 32-bit labels, whatever a run seeds.
constexpr int MAX_16_BIT_LABEL = std::numeric_limits<std::uint16_t>::max();

// kristall.Field's C++ part: the field, and whether a run() of another thread is playing it
// (its lock released meanwhile), which no other call may touch.
struct FieldHandle {
    PlayedField field;
    // A plain bool is enough, because it is read and written only while the interpreter's lock is
    // held: run() sets it before the first release and clears it after the last reacquisition.
    bool busy = false;
};

// Hands the handle back, so that a caller can check it and use it in one expression. The exception
// reaches Python as RuntimeError.
FieldHandle& idle(FieldHandle& handle) {
    if (handle.busy) {
        throw std::runtime_error("the field is being played by run() in another thread");
    }
    return handle;
}

// Marks the field busy while its lock is released.
class BusyWhile {
public:
    // idle() runs before the mark is set. If another run() holds the field, the constructor
    // throws, and since the object was never completed its destructor does not run, so the other
    // run's mark stays in place.
    explicit BusyWhile(FieldHandle& handle)
        : handle_(idle(handle)) {
        handle_.busy = true;
    }
    // Runs on each way out of run(), including a KeyboardInterrupt, so that the field can be used
    // again.
    ~BusyWhile() { handle_.busy = false; }
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;

private:
    FieldHandle& handle_;
};

// The settings go into one PlanArguments, which is checked as a whole by field(). recordSteps is
// no setting of the plan, so it is not passed here.
study::Field checkedField(const py::object& speed, const py::object& crystals,
                          const py::object& pause, const py::object& seed, const py::object& update,
                          const py::object& size, const py::object& edges,
                          const py::object& nucleation, const py::object& attempts,
                          const py::object& delays) {
    PlanArguments arguments;
    arguments.single(study::Setting::Speed, speed);
    arguments.single(study::Setting::Crystals, crystals);
    arguments.single(study::Setting::Pause, pause);
    arguments.single(study::Setting::Seed, seed);
    arguments.update(update);
    arguments.size(size);
    arguments.edges(edges);
    arguments.nucleation(nucleation);
    // single() needs an int and would raise TypeError for None. The setters for names and sizes
    // accept None themselves.
    if (!attempts.is_none()) {
        arguments.single(study::Setting::Attempts, attempts);
    }
    arguments.delays(delays);
    return arguments.field();
}

// The text uses the constructor's keywords, so evaluating it in Python gives an equal result.
std::string reprOf(const RunResult& result) {
    return "RunResult(steps=" + std::to_string(result.steps) +
           ", crystals=" + std::to_string(result.crystals) +
           ", cells=" + std::to_string(result.cells) +
           ", finished=" + (result.finished ? "True" : "False") + ")";
}

// Plays one new run to the step limit or until the field is full, in blocks of steps. The lock is
// released during a block and taken back between two blocks, where signals are looked at.
RunResult playRunOf(FieldHandle& handle, const py::object& stopAfter) {
    PlanArguments arguments;
    arguments.number(study::Setting::StopAfter, stopAfter);
    // Checked before the field is marked or started, so that a refused stop_after leaves the field
    // and its current run as they were.
    const std::int32_t stepLimit = arguments.checked(true).stopAfter;
    const BusyWhile busy(handle);
    PlayedField& field = handle.field;
    bool started = false;
    for (;;) {
        bool goesOn = false;
        {
            // No Python object may be touched in this scope. It ends before the code below, which
            // needs the lock again to raise errors and to build the result.
            const py::gil_scoped_release unlocked;
            // start() belongs to the first block only; a second call would begin another run. It
            // is made here so that it runs without the lock too.
            if (!started) {
                field.start();
                started = true;
            }
            // With a stop_after of 100 and a field that does not fill earlier, the signals are
            // looked at after steps 32, 64 and 96.
            goesOn = field.stepAtMost(STEPS_BETWEEN_SIGNAL_CHECKS, stepLimit);
        }
        // The run is over when the field is full or the limit is reached. This comes before the
        // look at the signals, so a run that has just ended returns its result.
        if (!goesOn || field.state().SCHRITT >= stepLimit) {
            return field.result();
        }
        // Ctrl+C raises KeyboardInterrupt here; the run stays as it is, as a cut run does.
        if (PyErr_CheckSignals() != 0) {
            // The signal's handler has already set the Python error, which this carries out
            // through the C++ frames. Python runs such handlers in the main thread only, so a
            // run() in another thread is not interrupted here.
            throw py::error_already_set();
        }
    }
}

// Takes the Python object and not the handle, because the array needs that object as its base:
// this keeps the field alive as long as the view, and makes pybind11 use the memory in place
// instead of copying it.
py::array pictureView(const py::object& self) {
    const Picture& picture = idle(initialised<FieldHandle>(self)).field.picture();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(picture.data()) + GREY_BYTE;
    // The steps between elements are given in bytes: a whole line of the picture from row to row
    // and a whole Pixel from column to column. Starting at GREY_BYTE, the view thus meets the same
    // byte of each pixel and skips the others.
    py::array_t<std::uint8_t> view(
        {py::ssize_t{picture.height()}, py::ssize_t{picture.width()}},
        {static_cast<py::ssize_t>(picture.bytesPerLine()), static_cast<py::ssize_t>(sizeof(Pixel))},
        bytes, self);
    // pybind11 makes an array over foreign memory writeable, so the flag is cleared by hand;
    // otherwise Python code could paint into the field's picture.
    py::detail::array_proxy(view.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return view;
}

// Label must be wide enough for the field's crystal numbers, which labelsOf() ensures.
template <class Label> py::array labelsAs(const PlayedField& field) {
    const FieldShape& shape = field.field().shape;
    py::array_t<Label> labels({py::ssize_t{shape.height}, py::ssize_t{shape.width}});
    // The shape comes from the field's description, so the array has its full size even before the
    // first run.
    if (field.run() == 0) {
        // No run has shaped the field's cells yet: every cell is free.
        std::fill_n(labels.mutable_data(), labels.size(), Label{NO_CRYSTAL});
        return labels;
    }
    // The loops take their bounds from the cells, while the array has the shape of the field's
    // description. The unchecked accessor tests no index, so the two have to agree.
    const TKFELD& cells = field.state().KFELD;
    auto numbers = labels.template mutable_unchecked<2>();
    // Column by column, as the field lies in memory.
    for (std::int32_t x = 0; x < cells.width(); ++x) {
        const TFELD* column = cells[static_cast<std::size_t>(x)];
        for (std::int32_t y = 0; y < cells.height(); ++y) {
            // The indices change places: the cells are stored by column, the array is indexed by
            // row first. The cast loses nothing, because the label type was chosen from the
            // largest number the settings allow.
            numbers(y, x) = static_cast<Label>(crystalOf(column[y]));
        }
    }
    return labels;
}

// The choice follows the crystals setting and not the crystals seeded: 65535 gives uint16 and
// 65536 gives uint32, even if a run seeds only a few.
py::array labelsOf(FieldHandle& handle) {
    const PlayedField& field = idle(handle).field;
    return field.field().settings.crystalCount <= MAX_16_BIT_LABEL ? labelsAs<std::uint16_t>(field)
                                                                   : labelsAs<std::uint32_t>(field);
}

// Speed, crystals, pause and seed are always filled in. The others are None when the field does
// not name them, although the field holds a value for them all the same.
py::dict settingsOf(const study::Field& field) {
    py::dict settings;
    settings["speed"] = field.settings.speed;
    settings["crystals"] = field.settings.crystalCount;
    settings["pause"] = field.settings.pause;
    settings["seed"] = field.seed;
    // Both branches are turned into py::object, because the conditional operator needs one common
    // type for a str and None.
    settings["update"] = field.namesUpdateRule
                             ? py::object(py::str(std::string(updateRuleName(field.update))))
                             : py::object(py::none());
    settings["size"] = field.namesSize
                           ? py::object(py::make_tuple(field.shape.width, field.shape.height))
                           : py::object(py::none());
    settings["edges"] = field.namesEdges
                            ? py::object(py::str(std::string(edgesName(field.shape.edges))))
                            : py::object(py::none());
    settings["nucleation"] =
        field.namesNucleation ? py::object(py::str(std::string(
                                    NUCLEATION_NAMES[static_cast<std::size_t>(field.nucleation)])))
                              : py::object(py::none());
    settings["attempts"] =
        field.namesAttempts ? py::object(py::int_(field.attempts)) : py::object(py::none());
    settings["delays"] =
        field.namesDelays
            ? py::object(py::str(std::string(DELAY_NAMES[static_cast<std::size_t>(field.delays)])))
            : py::object(py::none());
    return settings;
}

const char* const RUN_RESULT_DOC = R"(How a run ended, or how it stands.

Attributes
----------
steps : int
    The steps made (the run's last step number).
crystals : int
    The crystals seeded.
cells : int
    The crystallised cells: the field's width times its height once it is
    full (250000 on 500 x 500).
finished : bool
    The field is full; False for a run cut by stop_after or still going on.

The same four numbers as kristall-run's line ``run R: steps S, crystals K, cells C,
finished``. Results compare equal when all four are equal.)";

const char* const FIELD_DOC = R"(The engine's part of kristall.Field; use kristall.Field.)";

} // namespace

void bindField(py::module_& module) {
    // Lets Python read the default side from the engine instead of repeating the number.
    module.attr("SIDE") = SIDE;

    // The properties are read-only, so a result does not change after it was made. Because the
    // class defines __eq__ without __hash__, pybind11 makes it unhashable: results cannot be
    // members of a set or keys of a dict.
    py::class_<RunResult>(module, "RunResult", RUN_RESULT_DOC)
        .def(py::init<std::int32_t, std::int32_t, std::int32_t, bool>(), py::arg("steps"),
             py::arg("crystals"), py::arg("cells"), py::arg("finished"),
             "RunResult(steps, crystals, cells, finished)")
        .def_property_readonly("steps", member(&RunResult::steps), "The steps made.")
        .def_property_readonly("crystals", member(&RunResult::crystals), "The crystals seeded.")
        .def_property_readonly("cells", member(&RunResult::cells), "The crystallised cells.")
        .def_property_readonly("finished", member(&RunResult::finished),
                               "Whether the field is full.")
        .def(
            "__eq__",
            [](py::handle a, py::handle b) -> py::object {
                // With NotImplemented Python asks the other operand and then falls back to
                // identity, so comparing a result with, say, a number gives False instead of
                // raising TypeError.
                if (!py::isinstance<RunResult>(b)) {
                    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                }
                // Both operands arrive as plain handles, so each is checked here for an __init__
                // that ran, as method() does for self elsewhere.
                const RunResult& first = initialised<RunResult>(a);
                const RunResult& second = initialised<RunResult>(b);
                return py::bool_(first.steps == second.steps && first.crystals == second.crystals &&
                                 first.cells == second.cells && first.finished == second.finished);
            },
            py::is_operator())
        .def("__repr__", method(&reprOf));

    // The plus before a lambda turns it into a function pointer, from which method() can deduce
    // the object's type and the arguments; a lambda itself would not match. Each py::arg belongs
    // to the parameter at the same place, so the two lists must change together.
    py::class_<FieldHandle>(module, "Field", FIELD_DOC)
        .def(py::init([](const py::object& speed, const py::object& crystals,
                         const py::object& pause, const py::object& seed, const py::object& update,
                         const py::object& size, const py::object& edges, bool recordSteps,
                         const py::object& nucleation, const py::object& attempts,
                         const py::object& delays) {
                 // checkedField() runs first, so a refused argument throws before a PlayedField is
                 // made.
                 return FieldHandle{
                     PlayedField(checkedField(speed, crystals, pause, seed, update, size, edges,
                                              nucleation, attempts, delays),
                                 recordSteps)};
             }),
             py::arg("speed"), py::arg("crystals"), py::arg("pause"), py::arg("seed"),
             py::arg("update"), py::arg("size"), py::arg("edges"), py::arg("record_steps"),
             py::arg("nucleation") = py::none(), py::arg("attempts") = py::none(),
             py::arg("delays") = py::none())
        .def("run", method(+[](FieldHandle& handle, const py::object& stopAfter) {
                 return playRunOf(handle, stopAfter);
             }),
             py::arg("stop_after") = py::none(),
             "The engine's part of Field.run, which checks stop_after first.")
        .def("start", method(+[](FieldHandle& handle) { idle(handle).field.start(); }),
             R"(Begin the field's next run, as a click on "Wachsen!" does.

Seeds the first crystal (step 0); ``step()`` then plays the run step by step.
``start()`` followed by ``step()`` until it returns False plays the same run as
``run()``.)")
        .def("step", method(+[](FieldHandle& handle) {
                 // The check comes first, so that a step() during another thread's run() fails
                 // before the field's state is read.
                 PlayedField& field = idle(handle).field;
                 // Separates the two ways of having no current run, as the run number is 0 only
                 // before the first start().
                 if (!field.running()) {
                     throw std::runtime_error(field.run() == 0
                                                  ? "no run has begun: start() begins one"
                                                  : "the run has ended: start() begins the next");
                 }
                 // Keeps the interpreter's lock for its single step, so the field needs no busy
                 // mark here. Without a step limit, only a full field makes the result False.
                 return field.stepAtMost(1, NO_STEP_LIMIT);
             }),
             R"(Make one step of the current run.

Returns
-------
bool
    False on the step that fills the field, True while the run goes on.

Raises RuntimeError when no run is going on: before the first ``start()`` and
after the step that filled the field. A run cut by ``run(stop_after=...)`` goes
on here.)")
        .def_property_readonly(
            "result", method(+[](FieldHandle& handle) { return idle(handle).field.result(); }),
            R"(The current run as it stands, a RunResult (finished once the field is
full); before the first run all zero.)")
        .def_property_readonly(
            "run_number", method(+[](FieldHandle& handle) { return idle(handle).field.run(); }),
            "The number of the current run: 1 for the first, 0 before it (the tables' run "
            "column).")
        .def_property_readonly(
            "running", method(+[](FieldHandle& handle) { return idle(handle).field.running(); }),
            "Whether the current run goes on: started, and the field not yet full.")
        .def_property_readonly(
            "settings",
            method(+[](FieldHandle& handle) { return settingsOf(idle(handle).field.field()); }),
            "The field's settings as a dict: speed, crystals, pause, seed, update, size (a "
            "(width, height) tuple) and edges; update, size and edges None when not named.")
        .def_property_readonly("picture", &pictureView,
                               R"(The picture the window shows, as a read-only view.

A NumPy array of shape (height, width), (500, 500) unless the field's size
says otherwise, and dtype uint8, indexed [row, column]: the grey of each pixel
(crystals 25 to 224, free cells 255, the frame around the field 0 where no
crystal has reached it; all 0 before the first run), equal to the PNG that
kristall-run's ``--png`` writes. It is a view of the field's own picture, not
a copy: it changes as the field is played and keeps the field alive.
``picture.copy()`` keeps a moment.)")
        .def_property_readonly("labels", method(&labelsOf),
                               R"(Each cell's crystal number, as a new array.

A NumPy array of shape (height, width) as the picture, indexed [row, column]:
the number of the crystal the cell belongs to, 0 for a free cell; equal to
the image that kristall-run's ``--labels`` writes. Its dtype is uint16 for a
field whose crystals setting is at most 65535, and uint32 above, whatever a
run seeds. Made anew (copied) on each
access, the form scikit-image's regionprops takes.)")
        .def("_crystal_columns", method(+[](FieldHandle& handle) {
                 // Can be asked at any moment of a run, between two steps as well as after the
                 // end, as long as no other thread is playing the field.
                 return columnsToPython(idle(handle).field.crystalRows());
             }),
             "The crystals table's rows of the field as it stands, by column.")
        .def("_boundary_columns", method(+[](FieldHandle& handle) {
                 return columnsToPython(idle(handle).field.boundaryRows());
             }),
             "The boundaries table's rows of the field as it stands, by column.")
        .def("_step_columns", method(+[](FieldHandle& handle) {
                 const PlayedField& field = idle(handle).field;
                 // Asked before the rows are fetched, so that a Field made without recording gives
                 // an error and not a table that looks like a run without steps.
                 if (!field.recordsSteps()) {
                     throw std::runtime_error(
                         "the steps are recorded only by a Field made with record_steps=True");
                 }
                 return columnsToPython(field.stepRows());
             }),
             "The steps table's rows of the current run so far, by column.");
}

} // namespace kristall::python
