/*
 * Takes a command's outputs from the names it was given to finished files. ask() stores the names,
 * checkNames() judges them, settle() compares the files they reach with the inputs, the standard
 * output and one another, open() starts the files and commit() finishes them together. paths_,
 * files_ and folderFiles_ run parallel to declarations_, so one index means one output throughout.
 * The checks return an empty text for success, otherwise the line to report. Folders made by
 * open() belong to the set until commit() has finished the files, and the destructor removes them
 * before that.
 */
#include "output/output_set.h"

#include "output/file_identity.h"
#include "output/messages.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace kristall::output {

namespace {

constexpr int STANDARD_OUTPUT = 1;
constexpr const char* OWN_FILE = "; give each output its own file";
// A name no frame has, to try making a file in the frames folder.
constexpr const char* FRAMES_PROBE_NAME = ".kristall-frames-probe";
constexpr mode_t NEW_FOLDER_MODE = 0777;
// More links in a row than the system itself follows (its ELOOP limit is 40).
constexpr int MOST_LINKS = 40;

// The path of the file name in folder.
std::string pathInFolder(const std::string& folder, const std::string& name) {
    // folder must not be empty, as back() reads its last character: "/" and "a" give "/a", "out"
    // and "a" give "out/a".
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

// Whether path reaches its file through the standard output's own descriptor: /dev/stdout,
// /dev/fd/1, /proc/self/fd/1, or a link to one of them. Such a name asks for the standard
// output itself, whatever file that is; any other name of that file is a second name for it.
bool throughStandardOutputDescriptor(const std::string& path) {
    // realpath turns /proc/self/fd and /dev/fd into this folder with the process's number, so one
    // comparison covers the spellings.
    const std::string descriptors = "/proc/" + std::to_string(::getpid()) + "/fd";
    std::string current = path;
    // One link is followed per round, because resolving the whole path would end at the file
    // behind the descriptor and lose the way there. /dev/stdout usually needs two: the first reads
    // /proc/self/fd/1, the second finds the descriptor folder and the name 1.
    for (int hop = 0; hop < MOST_LINKS; ++hop) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return false;
        }
        char folder[PATH_MAX];
        if (::realpath(folderOf(current).c_str(), folder) != nullptr && descriptors == folder &&
            nameOf(current) == std::to_string(STANDARD_OUTPUT)) {
            return true;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
        if (length <= 0) {
            return false;
        }
        const std::string next(target, static_cast<std::size_t>(length));
        // A relative target counts from the folder of its link: /tmp/out leading to ../dev/stdout
        // goes on as /tmp/../dev/stdout.
        current = next.front() == '/' ? next : folderOf(current) + "/" + next;
    }
    return false;
}

// Whether path names a folder: by its form (an empty last part, "." or "..") or because a folder
// is there.
bool namesFolder(const std::string& path) {
    const std::string name = nameOf(path);
    if (name.empty() || name == "." || name == "..") {
        return true;
    }
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string folderRefusal(const OutputDeclaration& output, const std::string& folder,
                          const std::string& reason) {
    return output.acceptsText() + ", not " + quotedPath(folder) + ": " + reason;
}

} // namespace

// An output's name and where a write to it lands.
struct OutputSet::NamedPlace {
    std::string option;
    std::string path;
    FilePlace place;
};

// What settle() looks up once, however many outputs it checks: the standard output's file, and
// the place of each input (in the order of OutputPlaces::inputs).
struct OutputSet::KnownFiles {
    // Empty when descriptor 1 is closed; the comparisons with it are then skipped.
    std::optional<FileIdentity> standardOutput = identityOf(STANDARD_OUTPUT);
    // An input whose place cannot be told keeps an empty entry, so that known.inputs[i] still
    // belongs to places.inputs[i].
    std::vector<std::optional<FilePlace>> inputs;
};

OutputSet::OutputSet(std::vector<OutputDeclaration> declarations)
    : declarations_(std::move(declarations))
    , paths_(declarations_.size())
    , files_(declarations_.size(), nullptr)
    , folderFiles_(declarations_.size()) {
    // Room for every folder there may be, so that a folder made is recorded with no allocation
    // (which may throw std::bad_alloc) in between.
    madeFolders_.reserve(declarations_.size());
}

OutputSet::~OutputSet() {
    // Files before folders, since rmdir removes an empty folder only.
    for (std::vector<OutputFile>& folder : folderFiles_) {
        for (OutputFile& file : folder) {
            file.discard();
        }
    }
    for (const MadeFolder& made : madeFolders_) {
        const std::unique_lock held = Cleanup::hold();
        ::rmdir(made.path.c_str());
        Cleanup::forget(made.ticket, held);
    }
}

void OutputSet::ask(std::size_t output, std::string path) { paths_[output] = std::move(path); }

bool OutputSet::writesFiles() const {
    return std::any_of(paths_.begin(), paths_.end(), [](const std::string& path) {
        return !path.empty() && path != STANDARD_OUTPUT_NAME;
    });
}

std::string OutputSet::checkNames() const {
    const OutputDeclaration* standardOutputUser = nullptr;
    for (std::size_t i = 0; i < declarations_.size(); ++i) {
        const OutputDeclaration& output = declarations_[i];
        if (!asked(i)) {
            continue;
        }
        // Both conditions count: an output that may not use the standard output goes on to its
        // name checks instead.
        if (output.standardOutputAllowed && onStandardOutput(i)) {
            if (standardOutputUser != nullptr) {
                return std::string(standardOutputUser->option) + " and " +
                       std::string(output.option) +
                       " both ask for the standard output (-); at most one output may be -";
            }
            standardOutputUser = &output;
            continue;
        }
        if (output.nameRefusal != nullptr) {
            if (std::string refusal = output.nameRefusal(paths_[i]); !refusal.empty()) {
                return refusal;
            }
        }
        if (output.kind == OutputKind::NamedFolder) {
            if (std::string refusal = checkNamedFolder(i); !refusal.empty()) {
                return refusal;
            }
        }
    }
    return {};
}

std::string OutputSet::checkNamedFolder(std::size_t output) const {
    const std::string& folder = paths_[output];
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        // Saved before the second stat can overwrite it: the message tells what is wrong with the
        // folder itself, not with its parent.
        const int missing = errno;
        // A missing folder passes when its parent is one, because openNamedFolder() makes a single
        // level: "out/run" is accepted with "out" there and refused without it.
        if (missing != ENOENT || ::stat(folderOf(folder).c_str(), &status) != 0 ||
            !S_ISDIR(status.st_mode)) {
            return folderRefusal(declarations_[output], folder, std::strerror(missing));
        }
        return {};
    }
    if (!S_ISDIR(status.st_mode)) {
        return folderRefusal(declarations_[output], folder, "it is not a folder");
    }
    return {};
}

std::string OutputSet::refuseStandardOutputNames(const OutputPlaces& places,
                                                 const KnownFiles& known) {
    const std::optional<FileIdentity>& standardOutput = known.standardOutput;
    for (std::size_t i = 0; i < declarations_.size(); ++i) {
        if (!asked(i) || onStandardOutput(i) || declarations_[i].kind != OutputKind::File) {
            continue;
        }
        const std::optional<FilePlace> place = placeOf(paths_[i]);
        // An output whose place is unknown is left for open() to report, and a character device
        // may be shared.
        if (!standardOutput || !place || place->characterDevice || place->file != *standardOutput) {
            continue;
        }
        // With the standard output redirected to out.txt, /dev/stdout asks for it and is accepted
        // where allowed, while out.txt is a second name for the same file and is refused.
        if (!declarations_[i].standardOutputAllowed ||
            !throughStandardOutputDescriptor(paths_[i])) {
            return std::string(declarations_[i].option) + " " + quotedPath(paths_[i]) +
                   " is the standard output, " + places.standardOutputCarries + OWN_FILE;
        }
        // Rewritten so that the later steps treat it as the standard output and do not open the
        // file a second time.
        paths_[i] = STANDARD_OUTPUT_NAME;
    }
    // Asked again after the rewriting: one output given as - and another as /dev/stdout now both
    // hold the same name.
    return checkNames();
}

std::string OutputSet::addPlace(std::string_view option, const std::string& path,
                                const OutputPlaces& places, const KnownFiles& known) {
    const std::optional<FilePlace> place = placeOf(path);
    if (!place || place->characterDevice) {
        return {};
    }
    NamedPlace named{std::string(option), path, *place};
    if (known.standardOutput && place->file == *known.standardOutput) {
        return named.option + " " + quotedPath(path) + " is the standard output, " +
               places.standardOutputCarries + OWN_FILE;
    }
    for (std::size_t i = 0; i < places.inputs.size(); ++i) {
        const std::optional<FilePlace>& read = known.inputs[i];
        // Compared by file and not by spelling, so a link to an input is caught too.
        if (read && !read->characterDevice && read->file == place->file) {
            return named.option + " " + quotedPath(path) + " is the input " +
                   quotedPath(places.inputs[i]) + ", which it would replace" + OWN_FILE;
        }
    }
    // places_ holds what was accepted so far, one entry per file. Two names of a file not made yet
    // meet here as well, as "a.svg" and "./a.svg" share folder and name.
    for (const NamedPlace& earlier : places_) {
        if (earlier.place.file == place->file) {
            if (earlier.path == path) {
                return earlier.option + " and " + named.option + " both write " + quotedPath(path) +
                       OWN_FILE;
            }
            return earlier.option + " " + quotedPath(earlier.path) + " and " + named.option + " " +
                   quotedPath(path) + " are one file" + OWN_FILE;
        }
    }
    places_.push_back(std::move(named));
    return {};
}

std::string OutputSet::settle(const OutputPlaces& places) {
    KnownFiles known;
    for (const std::string& input : places.inputs) {
        known.inputs.push_back(placeOf(input));
    }
    // Comes before the places are collected, as it may turn a path into the standard output's
    // name, which the loop below must skip.
    if (std::string refusal = refuseStandardOutputNames(places, known); !refusal.empty()) {
        return refusal;
    }
    // Starts afresh, or a second settle() would find each output colliding with itself.
    places_.clear();
    for (std::size_t i = 0; i < declarations_.size(); ++i) {
        const OutputDeclaration& output = declarations_[i];
        if (!asked(i) || onStandardOutput(i)) {
            continue;
        }
        std::string refusal;
        // With named fields the path of a field file is not itself written; checkPerFieldNames()
        // takes the paths made from it.
        if (output.kind == OutputKind::File ||
            (output.kind == OutputKind::FieldFile && !places.fieldsNamed)) {
            refusal = addPlace(output.option, paths_[i], places, known);
        } else if (output.kind == OutputKind::NamedFolder) {
            for (const std::string& name : places.folderNames(i)) {
                refusal = addPlace(output.option, pathInFolder(paths_[i], name), places, known);
                // The next round would overwrite refusal, so the first one ends the loop.
                if (!refusal.empty()) {
                    break;
                }
            }
        }
        if (!refusal.empty()) {
            return refusal;
        }
    }
    // Before checkFrames(), which also compares frames with the field files added to places_ here.
    if (std::string refusal = checkPerFieldNames(places, known); !refusal.empty()) {
        return refusal;
    }
    return checkFrames(places, known);
}

// In a sweep, each field's picture and movie have names of their own.
std::string OutputSet::checkPerFieldNames(const OutputPlaces& places, const KnownFiles& known) {
    if (!places.fieldsNamed) {
        return {};
    }
    std::set<FileIdentity> fixed;
    for (const NamedPlace& named : places_) {
        fixed.insert(named.place.file);
    }
    if (known.standardOutput) {
        fixed.insert(*known.standardOutput);
    }
    std::set<FileIdentity> perField;
    for (std::size_t i = 0; i < declarations_.size(); ++i) {
        const OutputDeclaration& output = declarations_[i];
        if (!asked(i) || onStandardOutput(i) || output.kind != OutputKind::FieldFile) {
            continue;
        }
        if (namesFolder(paths_[i])) {
            return output.acceptsText() + ", not the folder " + quotedPath(paths_[i]);
        }
        for (const std::string& path : places.fieldPaths(paths_[i])) {
            const std::optional<FilePlace> place = placeOf(path);
            if (!place || place->characterDevice) {
                continue;
            }
            // insert().second is false when an earlier field or output already took the file, so
            // two fields that lead to one path are refused at the second.
            if (fixed.count(place->file) > 0 || !perField.insert(place->file).second) {
                return std::string(output.option) + " " + quotedPath(path) +
                       " is also another output's file" + OWN_FILE;
            }
            places_.push_back({std::string(output.option), path, *place});
        }
    }
    return {};
}

// The frames a run writes must not land on another output, by name or through a link.
std::string OutputSet::checkFrames(const OutputPlaces& places, const KnownFiles& known) {
    for (std::size_t i = 0; i < declarations_.size(); ++i) {
        if (!asked(i) || declarations_[i].kind != OutputKind::FramesFolder) {
            continue;
        }
        const std::string& folderPath = paths_[i];
        const std::string option(declarations_[i].option);
        struct stat folderStatus {};
        if (::stat(folderPath.c_str(), &folderStatus) != 0) {
            continue;
        }
        // The same form placeOf() gives a folder, with an empty name, so that "frames" and
        // "./frames" compare equal.
        const FileIdentity folder{folderStatus.st_dev, folderStatus.st_ino, {}};
        std::set<FileIdentity> outputs;
        for (const NamedPlace& named : places_) {
            if (named.place.folder == folder && places.isFrameName(named.place.name)) {
                return option + " writes " + quotedPath(folderPath + "/" + named.place.name) +
                       ", which is " + named.option + "'s file" + OWN_FILE;
            }
            outputs.insert(named.place.file);
        }
        if (known.standardOutput) {
            outputs.insert(*known.standardOutput);
        }
        // An old frame may be a link to another output's file.
        DIR* listing = ::opendir(folderPath.c_str());
        if (listing == nullptr) {
            continue;
        }
        std::string refusal;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (!places.isFrameName(name)) {
                continue;
            }
            const std::string path = folderPath + "/" + name;
            const std::optional<FilePlace> place = placeOf(path);
            // placeOf() follows links, so a frame name that leads to plot.svg has plot.svg's
            // device and inode and is found in outputs.
            if (place && !place->characterDevice && outputs.count(place->file) > 0) {
                refusal = option + " writes " + quotedPath(path) +
                          ", which is another output's file" + OWN_FILE;
                break;
            }
        }
        ::closedir(listing);
        if (!refusal.empty()) {
            return refusal;
        }
    }
    return {};
}

std::string OutputSet::open(const OutputPlaces& places) {
    standardOutput_.openStandardOutput();
    for (std::size_t i = 0; i < declarations_.size(); ++i) {
        const OutputDeclaration& output = declarations_[i];
        const std::string option(output.option);
        const std::string& path = paths_[i];
        if (!asked(i)) {
            continue;
        }
        switch (output.kind) {
        case OutputKind::File: {
            if (onStandardOutput(i)) {
                files_[i] = &standardOutput_;
                break;
            }
            auto file = std::make_unique<OutputFile>();
            if (std::string error = file->open(path); !error.empty()) {
                return option + " " + cannotWrite(path, error);
            }
            // A borrowed pointer: ownFiles_ owns the object through unique_ptr, so its address
            // holds while the vector grows.
            files_[i] = file.get();
            ownFiles_.push_back(std::move(file));
            break;
        }
        case OutputKind::FieldFile: {
            if (onStandardOutput(i)) {
                break;
            }
            // files_[i] stays null for this kind, and of several paths the first stands for the
            // rest. Without named fields the list is the path itself, and an empty list tries
            // nothing.
            const std::vector<std::string> fieldPaths =
                places.fieldsNamed ? places.fieldPaths(path) : std::vector<std::string>{path};
            if (!fieldPaths.empty()) {
                if (std::string error = OutputFile::check(fieldPaths.front()); !error.empty()) {
                    return option + " " + cannotWrite(fieldPaths.front(), error);
                }
            }
            break;
        }
        case OutputKind::FramesFolder: {
            struct stat status {};
            // Unlike a named folder, a frames folder is not made here and must exist.
            if (::stat(path.c_str(), &status) != 0) {
                return folderRefusal(output, path, std::strerror(errno));
            }
            if (!S_ISDIR(status.st_mode)) {
                return folderRefusal(output, path, "it is not a folder");
            }
            // The operating system's own answer, by making a file there: permissions alone do
            // not tell (a read-only file system, sysfs).
            const std::string probe = path + "/" + FRAMES_PROBE_NAME;
            if (std::string error = OutputFile::check(probe); !error.empty()) {
                return option + " cannot write into " + quotedPath(path) + ": " + error;
            }
            break;
        }
        case OutputKind::NamedFolder:
            if (std::string refusal = openNamedFolder(i, places); !refusal.empty()) {
                return refusal;
            }
            break;
        }
    }
    return {};
}

std::string OutputSet::openNamedFolder(std::size_t output, const OutputPlaces& places) {
    const std::string& path = paths_[output];
    const std::string option(declarations_[output].option);
    {
        // Copied before the folder is made, so that it is owned with no allocation (which may
        // throw std::bad_alloc) in between: the destructor then removes it.
        MadeFolder made{path};
        // The lock spans mkdir and the record, and the inner block gives it back before the files
        // are opened.
        const std::unique_lock held = Cleanup::hold();
        // A folder that exists already (EEXIST) is used as it is and not added to madeFolders_, so
        // the destructor leaves it.
        if (::mkdir(path.c_str(), NEW_FOLDER_MODE) == 0) {
            // Owned before it is recorded: recordFolder() allocates and may throw, and the
            // destructor then still removes the folder.
            madeFolders_.push_back(std::move(made));
            madeFolders_.back().ticket = Cleanup::recordFolder(madeFolders_.back().path, held);
        } else if (errno != EEXIST) {
            return option + " cannot make the folder " + quotedPath(path) + ": " +
                   std::strerror(errno);
        }
    }
    const std::vector<std::string> names = places.folderNames(output);
    std::vector<OutputFile>& files = folderFiles_[output];
    // Full size at once, so no file that is open has to move.
    files.resize(names.size());
    for (std::size_t m = 0; m < names.size(); ++m) {
        const std::string file = pathInFolder(path, names[m]);
        // The files opened before a failure stay in folderFiles_, where the destructor discards
        // them.
        if (std::string error = files[m].open(file); !error.empty()) {
            return option + " " + cannotWrite(file, error);
        }
    }
    return {};
}

void OutputSet::addFinished(OutputFile&& output) {
    // Allocated before the lock is taken, so threads wait for one another during the push_back
    // alone.
    auto finished = std::make_unique<OutputFile>(std::move(output));
    const std::lock_guard lock(finishedMutex_);
    finished_.push_back(std::move(finished));
}

std::string OutputSet::firstFailure() const {
    // Looks at the files open() started, in a fixed order; those passed to addFinished() are not
    // part of it.
    if (!standardOutput_.error().empty()) {
        return standardOutput_.failureLine();
    }
    for (const std::unique_ptr<OutputFile>& file : ownFiles_) {
        if (!file->error().empty()) {
            return file->failureLine();
        }
    }
    for (const std::vector<OutputFile>& folder : folderFiles_) {
        for (const OutputFile& file : folder) {
            if (!file.error().empty()) {
                return file.failureLine();
            }
        }
    }
    return {};
}

std::string OutputSet::commit() {
    // First of all, so that an interrupt no longer removes the temporary files while they are
    // being finished; it waits for the clean-up lock.
    Cleanup::beginCommit();
    std::vector<OutputFile*> outputs;
    // Read without finishedMutex_, so the threads calling addFinished() must be done by now.
    for (const std::unique_ptr<OutputFile>& file : finished_) {
        outputs.push_back(file.get());
    }
    for (const std::unique_ptr<OutputFile>& file : ownFiles_) {
        outputs.push_back(file.get());
    }
    for (std::vector<OutputFile>& folder : folderFiles_) {
        for (OutputFile& file : folder) {
            outputs.push_back(&file);
        }
    }
    outputs.push_back(&standardOutput_);
    // On failure madeFolders_ stays filled, and the destructor removes those folders that are
    // empty.
    if (std::string failure = OutputFile::commitTogether(outputs); !failure.empty()) {
        return failure;
    }
    // The folders are now results: forgetting the tickets and clearing the list keeps both
    // clean-up and destructor off them, even off an empty one.
    for (const MadeFolder& made : madeFolders_) {
        const std::unique_lock held = Cleanup::hold();
        Cleanup::forget(made.ticket, held);
    }
    madeFolders_.clear();
    // Written after the files are committed, so it does not appear when they fail; a failure here
    // is reported with the files already in place.
    if (!heldText_.empty()) {
        OutputFile held;
        held.openStandardOutput();
        held.write(heldText_);
        if (std::string error = held.commit(); !error.empty()) {
            return cannotWriteStandardOutput(error);
        }
    }
    return {};
}

} // namespace kristall::output
