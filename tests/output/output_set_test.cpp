// The output set on its own, as both programs use it: the names it refuses before anything is
// written and why, the files it keeps when a write fails, and what its commit and its discard
// leave behind. The programs' own tests check only that their options reach it.

#include "output/output_set.h"
#include "test_files.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace kristall::output {
namespace {

using kristall::testing::namesIn;
using kristall::testing::readFile;
using kristall::testing::TinyFileSystem;
using kristall::testing::writeFile;

// Outputs as a program declares them: a picture, two tables (the second may be -), a figure
// whose name must end in .svg, per-field pictures and a frames folder.
enum : std::size_t {
    // The values start at zero and serve as positions in the vector declarations() returns, so
    // both lists have to keep one order. TABLE is position 1, the entry for --table; moving an
    // entry in one list alone would make the cases below ask for the wrong output.
    PICTURE,
    TABLE,
    OTHER_TABLE,
    FIGURE,
    FIELD_PICTURES,
    FRAMES,
    MERGE,
    OUTPUT_COUNT
};

// An empty text accepts the name. A refusal is the complete message with the option's name in it,
// and the case a_name_the_output_refuses expects it back word for word.
std::string svgOnly(const std::string& path) {
    return path.ends_with(".svg") ? std::string()
                                  : "--figure accepts a name ending in .svg, not \"" + path + "\"";
}

// The entries stand in the order of the enum above. Their values are given by position, so
// --figure spells out a false to reach the place where svgOnly goes.
std::vector<OutputDeclaration> declarations() {
    return {
        {"--picture", "FILE", "", "the path of the PNG file to write", OutputKind::File},
        {"--table", "FILE", "", "the path of the CSV file to write, or - for standard output",
         OutputKind::File, true},
        {"--other-table", "FILE", "", "the path of the CSV file to write, or - for standard output",
         OutputKind::File, true},
        {"--figure", "FILE", "", "the path of the .svg file to write", OutputKind::File, false,
         svgOnly},
        {"--field-pictures", "FILE", "", "the path of the PNG files to write",
         OutputKind::FieldFile},
        {"--frames", "DIR", "", "the path of an existing folder", OutputKind::FramesFolder},
        {"--merge", "DIR", "", "the path of a folder", OutputKind::NamedFolder},
    };
}

// A folder of the test's own, with its path as bytes.
struct Folder {
    // Has to stay ahead of path, because members are initialised in the order they are declared
    // and path reads made.path(). Its destructor removes the folder with whatever the test left in
    // it.
    QTemporaryDir made;
    std::string path = QFile::encodeName(made.path()).toStdString();

    std::string at(const std::string& name) const { return path + "/" + name; }
    // Runs a shell command in the folder (to make links, folders and files).
    void shell(const std::string& command) const {
        // The && keeps the command from running elsewhere when cd fails. A failed assertion
        // returns from this function alone, which is why the function is void, and the calling
        // test carries on with the failure recorded.
        ASSERT_EQ(std::system(("cd '" + path + "' && " + command).c_str()), 0) << command;
    }
};

// Places of a sweep of two fields whose per-field files are tagged -1 and -2, frames named
// frame-*.png, and one input.
OutputPlaces placesIn(const Folder& folder, bool sweep) {
    OutputPlaces places;
    places.fieldsNamed = sweep;
    // Captures sweep by value, since the function object is returned inside places and is called
    // after placesIn has ended.
    places.fieldPaths = [sweep](const std::string& path) {
        if (!sweep) {
            return std::vector<std::string>{path};
        }
        // Splits at the last dot, so DIR/p.png becomes DIR/p-1.png and DIR/p-2.png. The path needs
        // a dot: without one rfind gives npos, and substr(npos) throws std::out_of_range.
        const std::size_t dot = path.rfind('.');
        return std::vector<std::string>{path.substr(0, dot) + "-1" + path.substr(dot),
                                        path.substr(0, dot) + "-2" + path.substr(dot)};
    };
    places.isFrameName = [](const std::string& name) { return name.starts_with("frame-"); };
    places.inputs = {folder.at("input.csv")};
    // The same two names for whichever output is asked about. With input.csv among them, a --merge
    // folder that is DIR itself would write over the input, which the case
    // a_merge_folder_holding_an_input relies on.
    places.folderNames = [](std::size_t) {
        return std::vector<std::string>{"input.csv", "merged.csv"};
    };
    places.standardOutputCarries = "where the run lines go";
    return places;
}

// Takes outputs through every step before the work: the names, the files they are, and opening
// them, as a command does. Returns the first refusal, or an empty text.
std::string readied(OutputSet& outputs, const OutputPlaces& places) {
    // Each step returns an empty text to let the next one run. A refusal ends the chain, so open()
    // is not reached with names that checkNames() or settle() turned down.
    std::string refusal = outputs.checkNames();
    if (refusal.empty()) {
        refusal = outputs.settle(places);
    }
    if (refusal.empty()) {
        refusal = outputs.open(places);
    }
    return refusal;
}

struct RefusalCase {
    // Becomes the last part of the test's name, so it may hold letters, digits and underscores and
    // must differ from the other cases' names.
    const char* name;
    const char* setup; // shell command run in the folder first, or empty
    std::vector<std::pair<std::size_t, std::string>> asked; // DIR/ stands for the folder
    bool sweep;
    std::string message; // the whole refusal; DIR stands for the folder
};

// Puts the folder's real path in place of each DIR, since that path is known only once the test
// has made the folder. The asked paths and the expected message both go through here, so they
// agree.
std::string inFolder(std::string text, const Folder& folder) {
    for (std::size_t at = 0; (at = text.find("DIR", at)) != std::string::npos;) {
        text.replace(at, 3, folder.path);
        // Skips the path just put in. Searching it again would loop without end if the folder's
        // own path happened to contain DIR.
        at += folder.path.size();
    }
    return text;
}

class OutputSetRefuses : public ::testing::TestWithParam<RefusalCase> {};

// Compares the folder's names before and after, so a case passes only when the refusal is exact
// and no name was added or taken away.
TEST_P(OutputSetRefuses, BeforeAnythingIsWrittenAndSaysWhy) {
    const RefusalCase& given = GetParam();
    Folder folder;
    if (given.setup[0] != '\0') {
        folder.shell(given.setup);
    }
    const QList<QByteArray> before = namesIn(QByteArray::fromStdString(folder.path));
    std::string refusal;
    {
        // Lives in a block of its own so that its destructor has run before the names are read
        // again. In the last case --picture and --table could be written and --other-table could
        // not, and whatever was made for the first two must be gone by then.
        OutputSet outputs(declarations());
        for (const auto& [output, path] : given.asked) {
            outputs.ask(output, inFolder(path, folder));
        }
        refusal = readied(outputs, placesIn(folder, given.sweep));
    }
    EXPECT_EQ(refusal, inFolder(given.message, folder));
    EXPECT_EQ(namesIn(QByteArray::fromStdString(folder.path)), before);
}

// Messages ending in words such as No such file or directory carry the system's own text for the
// error. In the sweep, DIR/p.png stands for DIR/p-1.png and DIR/p-2.png, and the second is what
// --picture asks for. The name of 5000 letters is longer than Linux takes for one path component,
// 255 bytes on common file systems.
INSTANTIATE_TEST_SUITE_P(
    Names, OutputSetRefuses,
    ::testing::Values(
        RefusalCase{"two_outputs_one_file",
                    "",
                    {{TABLE, "DIR/t.csv"}, {OTHER_TABLE, "DIR/t.csv"}},
                    false,
                    "--table and --other-table both write \"DIR/t.csv\"; give each output its own "
                    "file"},
        RefusalCase{"one_file_by_a_link",
                    "touch t.csv && ln -s t.csv link.csv",
                    {{TABLE, "DIR/t.csv"}, {OTHER_TABLE, "DIR/link.csv"}},
                    false,
                    "--table \"DIR/t.csv\" and --other-table \"DIR/link.csv\" are one file; give "
                    "each output its own file"},
        RefusalCase{"an_output_that_is_an_input",
                    "touch input.csv",
                    {{TABLE, "DIR/input.csv"}},
                    false,
                    "--table \"DIR/input.csv\" is the input \"DIR/input.csv\", which it would "
                    "replace; give each output its own file"},
        RefusalCase{"both_on_the_standard_output",
                    "",
                    {{TABLE, "-"}, {OTHER_TABLE, "-"}},
                    false,
                    "--table and --other-table both ask for the standard output (-); at most one "
                    "output may be -"},
        RefusalCase{"a_name_the_output_refuses",
                    "",
                    {{FIGURE, "DIR/figure.png"}},
                    false,
                    "--figure accepts a name ending in .svg, not \"DIR/figure.png\""},
        RefusalCase{"a_field_file_that_is_another_output",
                    "",
                    {{FIELD_PICTURES, "DIR/p.png"}, {PICTURE, "DIR/p-2.png"}},
                    true,
                    "--field-pictures \"DIR/p-2.png\" is also another output's file; give each "
                    "output its own file"},
        RefusalCase{"per_field_files_naming_a_folder",
                    "mkdir pictures",
                    {{FIELD_PICTURES, "DIR/pictures"}},
                    true,
                    "--field-pictures accepts the path of the PNG files to write, not the folder "
                    "\"DIR/pictures\""},
        RefusalCase{"a_missing_folder",
                    "",
                    {{PICTURE, "DIR/missing/p.png"}},
                    false,
                    "--picture cannot write \"DIR/missing/p.png\": No such file or directory"},
        RefusalCase{"onto_a_folder",
                    "mkdir folder",
                    {{TABLE, "DIR/folder"}},
                    false,
                    "--table cannot write \"DIR/folder\": Is a directory"},
        RefusalCase{"through_a_dangling_link",
                    "ln -s missing/x.png dangling.png",
                    {{PICTURE, "DIR/dangling.png"}},
                    false,
                    "--picture cannot write \"DIR/dangling.png\": it is a symbolic link to a "
                    "missing file"},
        RefusalCase{"through_a_link_loop",
                    "ln -s loop-b loop-a && ln -s loop-a loop-b",
                    {{PICTURE, "DIR/loop-a"}},
                    false,
                    "--picture cannot write \"DIR/loop-a\": Too many levels of symbolic links"},
        RefusalCase{"a_name_too_long",
                    "",
                    {{PICTURE, "DIR/" + std::string(5000, 'a')}},
                    false,
                    "--picture cannot write \"DIR/" + std::string(5000, 'a') +
                        "\": File name too long"},
        RefusalCase{"frames_in_a_missing_folder",
                    "",
                    {{FRAMES, "DIR/missing"}},
                    false,
                    "--frames accepts the path of an existing folder, not \"DIR/missing\": No "
                    "such file or directory"},
        RefusalCase{"a_merge_folder_inside_a_missing_one",
                    "",
                    {{MERGE, "DIR/missing/merged"}},
                    false,
                    "--merge accepts the path of a folder, not \"DIR/missing/merged\": No such "
                    "file or directory"},
        RefusalCase{"a_merge_folder_that_is_a_file",
                    "touch merged",
                    {{MERGE, "DIR/merged"}},
                    false,
                    "--merge accepts the path of a folder, not \"DIR/merged\": it is not a "
                    "folder"},
        RefusalCase{"a_merge_folder_holding_an_input",
                    "touch input.csv",
                    {{MERGE, "DIR"}},
                    false,
                    "--merge \"DIR/input.csv\" is the input \"DIR/input.csv\", which it would "
                    "replace; give each output its own file"},
        RefusalCase{"the_last_output_unwritable_after_writable_ones",
                    "",
                    {{PICTURE, "DIR/p.png"}, {TABLE, "DIR/t.csv"}, {OTHER_TABLE, "DIR/no/o.csv"}},
                    false,
                    "--other-table cannot write \"DIR/no/o.csv\": No such file or directory"}),
    [](const ::testing::TestParamInfo<RefusalCase>& given) {
        return std::string(given.param.name);
    });

// A file of old contents, and an output set that replaces it.
constexpr const char* OLD_CONTENTS = "the old contents\n";

TEST(OutputSetWrites, CommitReplacesEveryFileTogetherAndLeavesNothingElse) {
    Folder folder;
    ASSERT_TRUE(writeFile(QByteArray::fromStdString(folder.at("t.csv")), OLD_CONTENTS));
    OutputSet outputs(declarations());
    outputs.ask(PICTURE, folder.at("p.png"));
    outputs.ask(TABLE, folder.at("t.csv"));
    ASSERT_EQ(readied(outputs, placesIn(folder, false)), "");
    outputs.file(PICTURE).write("picture", 7);
    outputs.file(TABLE).write("table\n", 6);
    // Nothing the user named changes before the commit.
    EXPECT_EQ(readFile(QByteArray::fromStdString(folder.at("t.csv"))), OLD_CONTENTS);
    EXPECT_EQ(outputs.commit(), "");
    EXPECT_EQ(readFile(QByteArray::fromStdString(folder.at("p.png"))), "picture");
    EXPECT_EQ(readFile(QByteArray::fromStdString(folder.at("t.csv"))), "table\n");
    // Comparing the whole list also catches a temporary file left beside the two.
    EXPECT_EQ(namesIn(QByteArray::fromStdString(folder.path)),
              (QList<QByteArray>{"p.png", "t.csv"}));
}

TEST(OutputSetWrites, AMergeFolderItMadeGoesWhenTheSetIsNeverCommitted) {
    Folder folder;
    {
        OutputSet outputs(declarations());
        outputs.ask(MERGE, folder.at("merged"));
        ASSERT_EQ(readied(outputs, placesIn(folder, false)), "");
        // The folder is already there once the set is opened, before any commit, so there is
        // something to take back.
        EXPECT_EQ(namesIn(QByteArray::fromStdString(folder.path)), QList<QByteArray>{"merged"});
    }
    EXPECT_EQ(namesIn(QByteArray::fromStdString(folder.path)), QList<QByteArray>{});
}

TEST(OutputSetWrites, ASetNeverCommittedLeavesEveryOldFileAndNoTemporaryOne) {
    Folder folder;
    ASSERT_TRUE(writeFile(QByteArray::fromStdString(folder.at("t.csv")), OLD_CONTENTS));
    {
        OutputSet outputs(declarations());
        outputs.ask(TABLE, folder.at("t.csv"));
        outputs.ask(PICTURE, folder.at("p.png"));
        ASSERT_EQ(readied(outputs, placesIn(folder, false)), "");
        outputs.file(TABLE).write("half a table", 12);
    }
    EXPECT_EQ(readFile(QByteArray::fromStdString(folder.at("t.csv"))), OLD_CONTENTS);
    // t.csv alone: p.png was asked for and opened, yet without a commit its name must not appear.
    EXPECT_EQ(namesIn(QByteArray::fromStdString(folder.path)), QList<QByteArray>{"t.csv"});
}

TEST(OutputSetWrites, AFullDiskFailsTheWriteNamesItAndKeepsTheOldFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a file system needs root";
    }
    Folder folder;
    // Stands between folder and outputs because locals are destroyed in reverse order: the set
    // goes first, then this, and the temporary folder last.
    const TinyFileSystem tiny(QString::fromStdString(folder.path));
    if (!tiny.mounted()) {
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    }
    // Written once the mount is in place, so the old file lies on the small file system and not in
    // the folder beneath it.
    ASSERT_TRUE(writeFile(QByteArray::fromStdString(folder.at("t.csv")), OLD_CONTENTS));
    OutputSet outputs(declarations());
    outputs.ask(TABLE, folder.at("t.csv"));
    ASSERT_EQ(readied(outputs, placesIn(folder, false)), "");
    // 1 << 20 is 1048576 bytes, meant to be more than the small file system can hold.
    const std::string rows(1 << 20, 'x');
    // The result of the write is not looked at here; the set has to remember the failure and
    // report it afterwards.
    outputs.file(TABLE).write(rows.data(), rows.size());
    const std::string failure =
        "cannot write \"" + folder.at("t.csv") + "\": No space left on device";
    // The failure is kept, and commit() returns the same text instead of replacing the file.
    // Unlike the refusals, it names the path without the option.
    EXPECT_EQ(outputs.firstFailure(), failure);
    EXPECT_EQ(outputs.commit(), failure);
    EXPECT_EQ(readFile(QByteArray::fromStdString(folder.at("t.csv"))), OLD_CONTENTS);
    EXPECT_EQ(namesIn(QByteArray::fromStdString(folder.path)), QList<QByteArray>{"t.csv"});
}

} // namespace
} // namespace kristall::output
