/*
 * Checks whether the environment names a display, and holds back Qt's messages while one is being
 * opened. The guard's constructor installs holdOrEnd, which queues messages but ends the process
 * on a fatal one; its destructor replays the queue through the previous handler. Guards must not
 * nest, since they share one previousHandler and one queue.
 */
#include "desktop_session.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

bool variableNamesSomething(const char* name) { return !qEnvironmentVariableIsEmpty(name); }

struct HeldMessage {
    QtMsgType type;
    QString file;
    int line;
    QString function;
    QString category;
    QString text;
};

// Only the thread that builds the QApplication uses these, while the guard lives.
QtMessageHandler previousHandler = nullptr;
QList<HeldMessage> heldMessages;

void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // A platform plugin that cannot open its display ends in a fatal message, after which Qt
    // aborts.
    if (type == QtFatalMsg) {
        std::fputs(NO_DESKTOP_SESSION_MESSAGE, stderr);
        std::fflush(stderr);
        // Ends at once, without destructors or exit handlers, before Qt can abort; stdio is not
        // flushed either, hence the fflush.
        std::_Exit(NO_DESKTOP_SESSION_EXIT_CODE);
    }
    heldMessages.append({type, QString::fromUtf8(context.file), context.line,
                         QString::fromUtf8(context.function), QString::fromUtf8(context.category),
                         text});
}

} // namespace

bool desktopSessionNamed() {
    return variableNamesSomething("QT_QPA_PLATFORM") || variableNamesSomething("DISPLAY") ||
           variableNamesSomething("WAYLAND_DISPLAY");
}

DisplayOpeningGuard::DisplayOpeningGuard() { previousHandler = qInstallMessageHandler(holdOrEnd); }

DisplayOpeningGuard::~DisplayOpeningGuard() {
    // The old handler must be back before the replay, or each message would land in heldMessages
    // again.
    qInstallMessageHandler(previousHandler);
    const QList<HeldMessage> messages = std::exchange(heldMessages, {});
    for (const HeldMessage& message : messages) {
        // QMessageLogContext stores bare pointers, so these arrays must live until the message is
        // output.
        const QByteArray file = message.file.toUtf8();
        const QByteArray function = message.function.toUtf8();
        const QByteArray category = message.category.toUtf8();
        const QMessageLogContext context(file.isEmpty() ? nullptr : file.constData(), message.line,
                                         function.isEmpty() ? nullptr : function.constData(),
                                         category.isEmpty() ? nullptr : category.constData());
        qt_message_output(message.type, context, message.text);
    }
}
