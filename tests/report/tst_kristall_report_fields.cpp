// kristall-report on fields of any size with closed or periodic edges: the summary and the figure
// data per field, the fraction X over each field's own cells, the merge of tables that name the
// size, the edges or the rule with tables that do not, and refusals that name the field.

#include "report_fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace report_test;

namespace {

// The field of a made-up run: its key's cells after speed, crystals and pause (empty for a table
// without them), its width and height, and whether it is periodic.
struct MadeUpField {
    QByteArray keyCells;
    int width;
    int height;
    bool periodic;
};

const QByteArray SIZED_RUNS_HEADER =
    "speed,crystals,pause,width,height,edges,seed,run,steps,seeded,cells,finished,mean_area,"
    "avrami_n,avrami_k\n";
const QByteArray SIZED_STEPS_HEADER =
    "speed,crystals,pause,width,height,edges,seed,run,step,cells,seeded,front\n";
const QByteArray SIZED_CRYSTALS_HEADER =
    "speed,crystals,pause,width,height,edges,seed,run,crystal,grey,up,right,down,left,x,y,step,"
    "area,min_x,min_y,max_x,max_y,neighbours,boundary,border\n";
const QByteArray TOPOLOGY_CRYSTALS_HEADER =
    "speed,crystals,pause,seed,run,crystal,grey,up,right,down,left,x,y,step,area,min_x,min_y,"
    "max_x,max_y,neighbours,boundary,border\n";

constexpr int SEEDS = 2;
constexpr int STEPS = 4;

// Runs of two crystals at speed 5, seeds 0 and 1: the field filled in STEPS even steps, its left
// two fifths one crystal and the rest the other, each touching the frame where it is closed.
Tables madeUpRuns(const QList<MadeUpField>& fields) {
    Tables tables{SIZED_RUNS_HEADER, SIZED_STEPS_HEADER, SIZED_CRYSTALS_HEADER};
    for (const MadeUpField& field : fields) {
        const int cells = field.width * field.height;
        for (int seed = 0; seed < SEEDS; ++seed) {
            const QByteArray key = "5,2,1," + field.keyCells + QByteArray::number(seed) + ",1,";
            for (int step = 0; step <= STEPS; ++step) {
                tables.steps += key + QByteArray::number(step) + ',' +
                                QByteArray::number(cells * step / STEPS) + ",2,1\n";
            }
            tables.runs += key + QByteArray::number(STEPS) + ",2," + QByteArray::number(cells) +
                           ",1," + QByteArray::number(cells / 2) + ",,\n";
            const int split = field.width * 2 / 5;
            const int border = field.periodic ? 0 : field.width + 2 * field.height;
            for (const auto& [crystal, left, right] :
                 {std::tuple{1, 0, split - 1}, std::tuple{2, split, field.width - 1}}) {
                tables.crystals +=
                    key + QByteArray::number(crystal) + ",100,1,2,3,4," + QByteArray::number(left) +
                    ",0,0," + QByteArray::number((right - left + 1) * field.height) + ',' +
                    QByteArray::number(left) + ",0," + QByteArray::number(right) + ',' +
                    QByteArray::number(field.height - 1) + ",1," +
                    QByteArray::number(field.height) + ',' + QByteArray::number(border) + '\n';
            }
        }
    }
    return tables;
}

// The cells of a CSV text, row by row.
QList<QByteArrayList> cellsOf(const QByteArray& text) {
    QList<QByteArrayList> rows;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.isEmpty()) {
            rows.append(line.split(','));
        }
    }
    return rows;
}

// The cell of row in the column called name, by the text's header.
QByteArray cell(const QList<QByteArrayList>& rows, qsizetype row, const QByteArray& name) {
    return rows.value(row).value(rows.value(0).indexOf(name));
}

} // namespace

class KristallReportFieldsTest : public QObject {
    Q_OBJECT

private slots:
    void summaryAndFigureDataGoByEachFieldsCells();
    void mergeWritesEveryColumnThatATableNames_data();
    void mergeWritesEveryColumnThatATableNames();
    void refusalsNameTheField_data();
    void refusalsNameTheField();
};

// Fields of two sizes and both edges, and a table without the columns (500 × 500, closed): a
// setting each, the fraction X over each field's own cells, every grain of a periodic field
// inside it.
void KristallReportFieldsTest::summaryAndFigureDataGoByEachFieldsCells() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const Tables sized = madeUpRuns({{"10,10,closed,", 10, 10, false},
                                     {"10,10,periodic,", 10, 10, true},
                                     {"20,5,closed,", 20, 5, false}});
    Tables plain = madeUpRuns({{"", 500, 500, false}});
    plain.runs.replace(SIZED_RUNS_HEADER, RUNS_HEADER);
    plain.steps.replace(SIZED_STEPS_HEADER, STEPS_HEADER);
    plain.crystals.replace(SIZED_CRYSTALS_HEADER, TOPOLOGY_CRYSTALS_HEADER);
    QStringList tables;
    for (const auto& [name, text] : {std::pair{"runs.csv", sized.runs},
                                     {"steps.csv", sized.steps},
                                     {"crystals.csv", sized.crystals},
                                     {"plain-runs.csv", plain.runs},
                                     {"plain-steps.csv", plain.steps},
                                     {"plain-crystals.csv", plain.crystals}}) {
        tables << folder.filePath(name);
        QVERIFY(writeFile(QFile::encodeName(tables.last()), text));
    }
    const QString figure = folder.filePath("figure");
    const Outcome outcome = runReport(QStringList{"--figure-data", figure} + tables);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);

    const QList<QByteArrayList> summary =
        cellsOf(readFile(QFile::encodeName(figure + "/summary.csv")));
    QCOMPARE(summary.value(0).mid(0, 7),
             (QByteArrayList{"speed", "crystals", "pause", "width", "height", "edges", "fields"}));
    const QList<QByteArrayList> settings{{"5", "2", "1", "10", "10", "closed"},
                                         {"5", "2", "1", "10", "10", "periodic"},
                                         {"5", "2", "1", "20", "5", "closed"},
                                         {"5", "2", "1", "500", "500", "closed"}};
    QCOMPARE(summary.size(), settings.size() + 1);
    for (qsizetype s = 0; s < settings.size(); ++s) {
        QCOMPARE(summary[s + 1].mid(0, 6), settings[s]);
        const int cells = settings[s][3].toInt() * settings[s][4].toInt();
        QCOMPARE(cell(summary, s + 1, "mean_area_mean"), QByteArray::number(cells / 2));
        // Both crystals of a closed field touch its frame; a periodic field has none.
        QCOMPARE(cell(summary, s + 1, "inside_mean"), settings[s][5] == "periodic" ? "2" : "0");
    }

    // X is each field's own cells over its cells: half of them after two of the four steps.
    const QList<QByteArrayList> curves =
        cellsOf(readFile(QFile::encodeName(figure + "/curves.csv")));
    QCOMPARE(curves.value(0).mid(0, 7),
             (QByteArrayList{"speed", "crystals", "pause", "width", "height", "edges", "step"}));
    QCOMPARE(curves.size(), settings.size() * (STEPS + 1) + 1);
    for (qsizetype row = 1; row < curves.size(); ++row) {
        QCOMPARE(curves[row].mid(0, 6), settings[(row - 1) / (STEPS + 1)]);
        const int step = cell(curves, row, "step").toInt();
        QCOMPARE(cell(curves, row, "x_mean").toDouble(), double(step) / STEPS);
    }
}

void KristallReportFieldsTest::mergeWritesEveryColumnThatATableNames_data() {
    QTest::addColumn<QByteArrayList>("tables");
    QTest::addColumn<QByteArray>("merged");
    const QByteArray plain = RUNS_HEADER + "5,2,1,0,1,4,2,250000,1,125000,,\n";
    const QByteArray sized = SIZED_RUNS_HEADER +
                             "5,2,1,10,10,periodic,1,1,4,2,100,1,50,,\n"
                             "5,2,1,500,500,closed,2,1,4,2,250000,1,125000,2.5,0.001\n";
    const QByteArray namedRule = "speed,crystals,pause,update,seed,run,steps,seeded,cells,"
                                 "finished,mean_area,avrami_n,avrami_k\n"
                                 "5,2,1,next-step,0,1,4,2,250000,1,125000,,\n";
    QTest::newRow("plain with sized and periodic")
        << QByteArrayList{plain, sized}
        << SIZED_RUNS_HEADER + "5,2,1,10,10,periodic,1,1,4,2,100,1,50,,\n"
                               "5,2,1,500,500,closed,0,1,4,2,250000,1,125000,,\n"
                               "5,2,1,500,500,closed,2,1,4,2,250000,1,125000,2.5,0.001\n";
    QTest::newRow("the rule with the size")
        << QByteArrayList{namedRule,
                          SIZED_RUNS_HEADER + "6,2,1,64,32,closed,0,1,4,2,2048,1,1024,,\n"}
        << QByteArray("speed,crystals,pause,update,width,height,edges,seed,run,steps,seeded,cells,"
                      "finished,mean_area,avrami_n,avrami_k\n"
                      "5,2,1,next-step,500,500,closed,0,1,4,2,250000,1,125000,,\n"
                      "6,2,1,in-place,64,32,closed,0,1,4,2,2048,1,1024,,\n");
    QTest::newRow("the edges alone")
        << QByteArrayList{plain, "speed,crystals,pause,edges,seed,run,steps,seeded,cells,finished,"
                                 "mean_area,avrami_n,avrami_k\n"
                                 "5,2,1,periodic,0,1,4,2,250000,1,125000,,\n"}
        << QByteArray("speed,crystals,pause,edges,seed,run,steps,seeded,cells,finished,mean_area,"
                      "avrami_n,avrami_k\n"
                      "5,2,1,closed,0,1,4,2,250000,1,125000,,\n"
                      "5,2,1,periodic,0,1,4,2,250000,1,125000,,\n");
}

// A merge holds every column of the run key that a table given names; rows of a table without
// one get the value its table stands for (in-place, 500 × 500, closed), the rest as read.
void KristallReportFieldsTest::mergeWritesEveryColumnThatATableNames() {
    QFETCH(QByteArrayList, tables);
    QFETCH(QByteArray, merged);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList paths;
    for (const QByteArray& table : tables) {
        paths << folder.filePath(QString::number(paths.size()) + ".csv");
        QVERIFY(writeFile(QFile::encodeName(paths.last()), table));
    }
    const QString into = folder.filePath("merged");
    const Outcome outcome = runReport(QStringList{"--merge", into} + paths);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(readFile(QFile::encodeName(into + "/runs.csv")), merged);
    // The merge read again gives itself.
    const QString again = folder.filePath("again");
    QCOMPARE(runReport({"--merge", again, into + "/runs.csv"}).exitCode, 0);
    QCOMPARE(readFile(QFile::encodeName(again + "/runs.csv")), merged);
}

void KristallReportFieldsTest::refusalsNameTheField_data() {
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("a run twice")
        << SIZED_RUNS_HEADER + "5,2,1,10,10,periodic,1,1,4,2,100,1,50,,\n"
                               "5,2,1,10,10,periodic,1,1,4,2,100,1,50,,\n"
        << QByteArray("line 3: the run 5/2/1 10x10 periodic seed 1 run 1 comes twice");
    QTest::newRow("longer than its field allows")
        << SIZED_RUNS_HEADER + "5,2,1,4,3,closed,1,1,26,2,12,1,6,,\n"
        << QByteArray("line 2: steps is 26, more than the 25 steps that a run of speed 5 can take");
    QTest::newRow("out of field order")
        << SIZED_RUNS_HEADER + "5,2,1,10,10,periodic,1,1,4,2,100,1,50,,\n"
                               "5,2,1,10,10,closed,1,1,4,2,100,1,50,,\n"
        << QByteArray("line 3: out of field order: the run 5/2/1 10x10 closed seed 1 run 1 after "
                      "the run 5/2/1 10x10 periodic seed 1 run 1");
    QTest::newRow("a border on a periodic field")
        << SIZED_CRYSTALS_HEADER +
               "5,2,1,10,10,periodic,1,1,1,100,1,2,3,4,0,0,0,40,0,0,3,9,1,10,1\n"
        << QByteArray("line 2: border is \"1\", not from 0 to 0");
}

void KristallReportFieldsTest::refusalsNameTheField() {
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, message);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = QDir(folder.path()).canonicalPath() + "/t.csv";
    QVERIFY(writeFile(QFile::encodeName(path), table));
    const Outcome outcome = runReport({path});
    QCOMPARE(outcome.exitCode, 2);
    QCOMPARE(outcome.err, "kristall-report: \"" + QFile::encodeName(path) + "\" " + message + '\n');
}

QTEST_GUILESS_MAIN(KristallReportFieldsTest)
#include "tst_kristall_report_fields.moc"
