#pragma once

// Every output a command names, taken together through the same steps: the names checked, the
// files they name compared with each other, with the standard output and with the inputs, every
// output opened or checked before any work, and all of them committed together at the end.
// kristall-run and kristall-report each declare their outputs once and hand them to this one
// object.

#include "output/checked_file.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kristall::output {

// The name that stands for the standard output where an output may go there.
inline constexpr std::string_view STANDARD_OUTPUT_NAME = "-";

enum class OutputKind : std::uint8_t {
    File,         // one file the user names (a table, a figure, a summary)
    FieldFile,    // one file per field: the name as given for one field, tagged in a sweep; "-"
                  // (where allowed) the standard output, which the writer writes itself
    FramesFolder, // an existing folder that receives files the program names
    NamedFolder,  // a folder, made when missing, that receives files of fixed names
};

// One output of a program, declared once: its option and help, what it accepts, and its kind.
struct OutputDeclaration {
    std::string_view option;      // "--runs-csv"
    std::string_view valueName;   // "FILE"
    std::string_view description; // the option's help
    std::string_view accepts;     // "the path of the CSV file to write, or - for standard output"
    OutputKind kind = OutputKind::File;
    bool standardOutputAllowed = false; // "-" is the standard output
    // Why a name cannot be this output (a figure's format told by its extension), or an empty
    // text; null when any name will do.
    std::string (*nameRefusal)(const std::string& path) = nullptr;

    // "--runs-csv accepts the path of ...": what a refusal of a name for it starts with.
    std::string acceptsText() const {
        return std::string(option) + " accepts " + std::string(accepts);
    }
};

// What the set needs to know of the command besides the names.
struct OutputPlaces {
    // Every field's file of a FieldFile output named path, in the order of the fields; used only
    // when fieldsNamed (a sweep), where each field's name is tagged.
    std::function<std::vector<std::string>(const std::string& path)> fieldPaths;
    bool fieldsNamed = false;
    // Whether a file of this name in the frames folder is one the command may write.
    std::function<bool(const std::string& name)> isFrameName;
    // The names of the files each NamedFolder output receives, by the output's index.
    std::function<std::vector<std::string>(std::size_t output)> folderNames;
    // The files the command reads: no output may be one of them.
    std::vector<std::string> inputs;
    // What the standard output carries, for the refusal of an output that names it.
    std::string standardOutputCarries;
};

class OutputSet {
public:
    explicit OutputSet(std::vector<OutputDeclaration> declarations);
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;
    // Discards every output not committed, and removes the named folders it made.
    ~OutputSet();

    // The name given for an output, as the bytes to give the operating system; empty: not asked
    // for. "-" is the standard output.
    void ask(std::size_t output, std::string path);
    const std::string& path(std::size_t output) const { return paths_[output]; }
    bool asked(std::size_t output) const { return !paths_[output].empty(); }
    bool onStandardOutput(std::size_t output) const {
        return paths_[output] == STANDARD_OUTPUT_NAME;
    }
    // Whether any output asked for is written to a file of its own.
    bool writesFiles() const;

    // Refuses names that no file can take: a name the output refuses by itself,
    // and two outputs on the standard output. Looks at no file.
    [[nodiscard]] std::string checkNames() const;

    // Settles which file each output is, before anything is opened:
    // - an output named by the path of the standard output's descriptor (/dev/stdout, /dev/fd/1)
    //   goes to the standard output as "-" where it may, and is refused where it may not;
    // - an output that names the standard output's file directly, any two outputs that are one
    //   file (per-field files and frames included), and an output that is an input are refused;
    // - a per-field output in a sweep that names a folder is refused.
    // Returns the refusal (one line, without the program's name), or an empty text.
    [[nodiscard]] std::string settle(const OutputPlaces& places);

    // Opens every File output, makes the named folders, opens their files, and checks that each
    // per-field output's first file and the frames folder can be written; nothing of a file the
    // user named changes yet. Returns the refusal, or an empty text.
    [[nodiscard]] std::string open(const OutputPlaces& places);

    // The file a File output writes to: the standard output for "-".
    OutputFile& file(std::size_t output) { return *files_[output]; }
    OutputFile& standardOutput() { return standardOutput_; }
    // The file of the named folder of output called folderNames(output)[index] at open().
    OutputFile& folderFile(std::size_t output, std::size_t index) {
        return folderFiles_[output][index];
    }

    // A per-field output that is finished (OutputFile::finish) and waits for the commit; any
    // thread may hand one over.
    void addFinished(OutputFile&& output);
    // Text for the standard output, written as the last step of the commit.
    void holdForStandardOutput(std::string text) { heldText_ += std::move(text); }

    // The first output whose write failed, as the line that reports it; empty when none did.
    std::string firstFailure() const;

    // Commits every output together: from the moment it begins, an interrupt no longer ends the
    // program, so the command completes and reports what it did. Returns the first failure's
    // line, or an empty text.
    [[nodiscard]] std::string commit();

private:
    struct NamedPlace;
    struct KnownFiles;
    [[nodiscard]] std::string refuseStandardOutputNames(const OutputPlaces& places,
                                                        const KnownFiles& known);
    [[nodiscard]] std::string addPlace(std::string_view option, const std::string& path,
                                       const OutputPlaces& places, const KnownFiles& known);
    [[nodiscard]] std::string checkPerFieldNames(const OutputPlaces& places,
                                                 const KnownFiles& known);
    [[nodiscard]] std::string checkFrames(const OutputPlaces& places, const KnownFiles& known);
    [[nodiscard]] std::string checkNamedFolder(std::size_t output) const;
    [[nodiscard]] std::string openNamedFolder(std::size_t output, const OutputPlaces& places);

    std::vector<OutputDeclaration> declarations_;
    std::vector<std::string> paths_;
    std::vector<NamedPlace> places_;

    OutputFile standardOutput_;
    std::vector<std::unique_ptr<OutputFile>> ownFiles_;
    std::vector<OutputFile*> files_; // per declaration; null unless a File output is open
    std::vector<std::vector<OutputFile>> folderFiles_; // per declaration
    // A named folder made here, removed unless committed.
    struct MadeFolder {
        std::string path;
        Cleanup::Ticket ticket = Cleanup::NO_TICKET;
    };
    std::vector<MadeFolder> madeFolders_;

    std::mutex finishedMutex_;
    std::vector<std::unique_ptr<OutputFile>> finished_;
    std::string heldText_;
};

} // namespace kristall::output
