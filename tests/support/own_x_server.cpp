#include "own_x_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTest>

namespace {

// How long a server or a window manager may take to start: only a guard against a hanging
// test on a loaded machine.
constexpr int START_TIMEOUT_MS = 30'000;
// Debian's configuration of openbox, whose theme draws the frames the tests expect.
constexpr const char* OPENBOX_CONFIGURATION = "/etc/xdg/openbox/rc.xml";
// The height of the frame's title bar follows its font. Debian's configuration names the font
// "sans", which fontconfig resolves to whichever sans-serif family it prefers among those
// installed (DejaVu Sans or Nimbus Sans, once other packages have brought them: a title bar two
// pixels lower); the tests name the window's own font, which the set-up scripts install, so the
// frame is the same on every machine.
constexpr const char* CONFIGURED_FONT = "<name>sans</name>";
constexpr const char* TESTS_FONT = "<name>Liberation Sans</name>";

void stop(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(START_TIMEOUT_MS)) {
            process.kill();
            process.waitForFinished();
        }
    }
}

} // namespace

OwnXServer::OwnXServer(QSize screen, WindowManager manager) {
    failure_ = startServer(screen);
    if (failure_.isEmpty() && manager == WindowManager::Openbox) {
        failure_ = startOpenbox();
    }
}

OwnXServer::~OwnXServer() {
    stop(openbox_);
    stop(server_);
}

QString OwnXServer::startServer(QSize screen) {
    // With -displayfd the server chooses a free display itself and writes its number, with a
    // line end, to the descriptor once it takes connections: here its standard output.
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"),
                   QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_.waitForStarted(START_TIMEOUT_MS)) {
        return QStringLiteral("Xvfb did not start: %1").arg(server_.errorString());
    }
    const QDeadlineTimer deadline(START_TIMEOUT_MS);
    while (!server_.canReadLine()) {
        if (server_.state() == QProcess::NotRunning || deadline.hasExpired()) {
            return QStringLiteral("Xvfb named no display within %1 ms (%2)")
                .arg(START_TIMEOUT_MS)
                .arg(QString::fromLocal8Bit(server_.readAllStandardError()));
        }
        server_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    display_ = ':' + server_.readLine().trimmed();
    return {};
}

QString OwnXServer::startOpenbox() {
    if (!folder_.isValid()) {
        return QStringLiteral("No temporary folder for openbox's sign of readiness");
    }
    // Openbox runs its --startup command once it manages the screen.
    const QString managing = folder_.filePath(QStringLiteral("managing"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display_));
    openbox_.setProcessEnvironment(environment);
    openbox_.setProcessChannelMode(QProcess::MergedChannels);
    QFile debians(QString::fromLatin1(OPENBOX_CONFIGURATION));
    if (!debians.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read %1").arg(debians.fileName());
    }
    const QByteArray configuration = debians.readAll().replace(CONFIGURED_FONT, TESTS_FONT);
    QFile own(folder_.filePath(QStringLiteral("rc.xml")));
    if (!own.open(QIODevice::WriteOnly) || own.write(configuration) != configuration.size() ||
        !own.flush()) {
        return QStringLiteral("cannot write %1").arg(own.fileName());
    }
    own.close();
    openbox_.start(QStringLiteral("openbox"),
                   {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), own.fileName(),
                    QStringLiteral("--startup"), QStringLiteral("touch '%1'").arg(managing)});
    if (!openbox_.waitForStarted(START_TIMEOUT_MS)) {
        return QStringLiteral("openbox did not start: %1").arg(openbox_.errorString());
    }
    if (!QTest::qWaitFor(
            [&] { return QFileInfo::exists(managing) || openbox_.state() == QProcess::NotRunning; },
            START_TIMEOUT_MS) ||
        !QFileInfo::exists(managing)) {
        return QStringLiteral("openbox did not come to manage display %1 (%2)")
            .arg(QString::fromLatin1(display_), QString::fromLocal8Bit(openbox_.readAll()));
    }
    return {};
}
