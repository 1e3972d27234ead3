/*
 * Gives a separate drawing program the tables it needs, runs it and brings its picture back as
 * bytes. findProgram and prepare come first, since draw relies on the program path and the private
 * folder they store. addTableOutputs then hands the opened tables to the channels that fill them.
 * Once they are filled, draw commits them, runs the program on their paths and copies the drawing
 * from the private folder into the caller's output.
 */
#include "runner/plot_work.h"

#include "output/file_identity.h"
#include "output/messages.h"
#include "runner/report_program.h"
#include "tables/table_row.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kristall::runner {

namespace {

constexpr std::size_t READ_BLOCK_BYTES = 64 * 1024;

// Where the plot's private folder goes: beside the plot, or where temporary files go.
std::string folderForPlotTables(const std::string& plotPath) {
    const std::string folder = output::folderOf(plotPath);
    struct stat status {};
    // Making an entry in a folder takes both write and search permission; a plot folder that is
    // missing or lacks either sends the tables to the temporary place instead.
    if (::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
        ::access(folder.c_str(), W_OK | X_OK) == 0) {
        return folder;
    }
    const char* temporary = std::getenv("TMPDIR");
    return temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
}

// Reads all of path into bytes. Returns why that failed, or an empty text.
std::string readWholeFile(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::strerror(errno);
    }
    std::array<char, READ_BLOCK_BYTES> block{};
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // errno is saved before close, which may overwrite it. A read of 0 bytes is the end of
            // the file, not an error.
            const int error = got < 0 ? errno : 0;
            ::close(fd);
            return error == 0 ? std::string() : std::strerror(error);
        }
        bytes.append(block.data(), static_cast<std::size_t>(got));
    }
}

} // namespace

std::string PlotWork::findProgram() {
    std::string reason;
    program_ = findReportProgram(reason);
    if (program_.empty()) {
        return "--plot draws through kristall-report, which is not installed beside "
               "kristall-run: " +
               reason;
    }
    return {};
}

std::string PlotWork::tablePath(tables::TableKind table) const {
    return folder_.path() + "/" + std::string(tables::declarationOf(table).name) + ".csv";
}

std::string PlotWork::prepare(const std::string& plot) {
    plot_ = plot;
    const std::string parent = folderForPlotTables(plot);
    if (std::string error = folder_.make(parent); !error.empty()) {
        return "--plot cannot make a folder for its tables in " + output::quotedPath(parent) +
               ": " + error;
    }
    for (std::size_t i = 0; i < TABLES.size(); ++i) {
        const std::string path = tablePath(TABLES[i]);
        if (std::string error = tables_[i].open(path); !error.empty()) {
            return "--plot " + output::cannotWrite(path, error);
        }
    }
    return {};
}

void PlotWork::addTableOutputs(study::Channels& channels) {
    for (std::size_t i = 0; i < TABLES.size(); ++i) {
        // The channel gets the address of an element of tables_, so this object must stay in place
        // for as long as the channels are written to.
        channels[study::channelOf(TABLES[i])].outputs.push_back(&tables_[i]);
    }
}

std::string PlotWork::tableFailure() const {
    for (const output::OutputFile& table : tables_) {
        if (!table.error().empty()) {
            return output::cannotWrite(plot_, table.error());
        }
    }
    return {};
}

std::string PlotWork::draw(output::OutputFile& figure) {
    std::vector<std::string> arguments{"--plot"};
    const std::string::size_type dot = plot_.rfind('.');
    // For a plot "out/growth.svg" the drawing is "plot.svg" in the private folder. The plot's path
    // must contain a dot, since substr throws when given npos.
    const std::string drawing = folder_.path() + "/plot" + plot_.substr(dot);
    arguments.push_back(drawing);
    for (std::size_t i = 0; i < TABLES.size(); ++i) {
        // Committed before the program starts, so that it opens finished files. The arguments end
        // up as --plot, the drawing, the runs table, the steps table.
        if (std::string error = tables_[i].commit(); !error.empty()) {
            return output::cannotWrite(plot_, error);
        }
        arguments.push_back(tablePath(TABLES[i]));
    }
    if (std::string error = runReportProgram(program_, arguments); !error.empty()) {
        return output::cannotWrite(plot_, error);
    }
    std::string bytes;
    if (std::string error = readWholeFile(drawing, bytes); !error.empty()) {
        return output::cannotWrite(plot_, "the drawing could not be read back: " + error);
    }
    // figure is only filled here; committing it is left to the caller.
    figure.write(bytes);
    return {};
}

} // namespace kristall::runner
