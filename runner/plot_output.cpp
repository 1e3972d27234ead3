#include "plot_output.h"

#include <QApplication>

#include <cstdlib>
#include <memory>
#include <span>

namespace kristall::runner {

namespace {

// Qt's own notes (such as a missing runtime folder, which offscreen drawing never uses) are not
// the program's output; its standard error stays for its own messages.
void dropQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

PlotField plotFieldOf(const Field& field, FieldCurves curves) {
    PlotField plotField;
    plotField.label = QString::fromStdString(field.label());
    std::vector<std::span<const std::int32_t>> runs(curves.cellsAfterStep.begin(),
                                                    curves.cellsAfterStep.end());
    if (const std::optional<AvramiFit> fit = fitAvrami(runs)) {
        plotField.fit = *fit;
    }
    plotField.runs = std::move(curves.cellsAfterStep);
    return plotField;
}

std::string writePlot(const std::map<std::int64_t, PlotField>& fields, const std::string& path,
                      output::OutputFile& file) {
    // Charts are drawn by widgets' scene machinery, which needs an application; no display is
    // needed, or used.
    std::unique_ptr<QApplication> application;
    if (QCoreApplication::instance() == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        qInstallMessageHandler(dropQtMessages);
        static int argc = 1;
        static char name[] = "kristall-run";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
    }
    std::vector<PlotField> ordered;
    ordered.reserve(fields.size());
    for (const auto& [index, field] : fields) {
        ordered.push_back(field);
    }
    const std::optional<PlotFormat> format = plotFormatForPath(path);
    const QByteArray bytes = renderPlot(ordered, format.value_or(PlotFormat::Svg));
    if (bytes.isEmpty()) {
        file.discard();
        return "the plot could not be drawn";
    }
    file.write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return file.commit();
}

} // namespace kristall::runner
