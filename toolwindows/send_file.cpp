/*
 * Runs the packet exchange on a connected socket and streams one file through it, driven by two
 * socket signals. readyRead leads through ReadPackets and Dispatch to StartFile; bytesWritten
 * leads to Drained, which reports progress and calls FillSocket for more. A transfer passes
 * through requestPending_, an open file_ and awaitingDone_ in that order, and answers that do not
 * fit the current stage are ignored. Failures close the connection through Fail.
 */
#include <QFileInfo>
#include <QPointer>
#include <QTcpSocket>
#include <QtEndian>

#include "platform/trace.h"
#include "toolwindows/send_contents.h"
#include "toolwindows/upload_packet.h"

using namespace scrivo::upload;

TSendFile::TSendFile(QTcpSocket *socket, QObject *parent) : QObject(parent), socket_(socket)
{
    connect(socket_, &QTcpSocket::readyRead, this, &TSendFile::ReadPackets);
    connect(socket_, &QTcpSocket::bytesWritten, this, &TSendFile::Drained);
}

TSendFile::~TSendFile()
{
    received_.fill('\0');
    for (QByteArray &b : waiting_)
        b.fill('\0');
}

void TSendFile::WriteRaw(QByteArray &bytes)
{
    // A packet written only in part would shift everything after it, so a short write ends the
    // connection.
    if (socket_->write(bytes) != bytes.size())
        Fail(QStringLiteral("write failed"));
    bytes.fill('\0');
}

void TSendFile::SendPacket(uint8_t command, int32_t value, const QString &text)
{
    if (!file_.isOpen()) {
        WritePacket(command, value, text);
        return;
    }
    scrivo::Trace("upload", QStringLiteral("code %1 waits for the file").arg(command));
    waiting_.append(EncodePacket(command, value, text));
}

void TSendFile::WritePacket(uint8_t command, int32_t value, const QString &text)
{
    QByteArray bytes = EncodePacket(command, value, text);
    scrivo::Trace("upload",
                  QStringLiteral("send code %1, value %2, text of %3 units")
                      .arg(command)
                      .arg(value)
                      .arg(std::min<qsizetype>(text.size(), MaxSentUnits)));
    WriteRaw(bytes);
}

void TSendFile::RequestUpload(const QString &path, const QString &text)
{
    requestPath_ = path;
    requestPending_ = true;
    SendPacket(ucUpload, 0, text);
}

void TSendFile::ReadPackets()
{
    const QPointer<TSendFile> alive(this);
    received_.append(socket_->readAll());
    // With 1200 bytes received, two packets are handled and 170 bytes wait for the next call. The
    // state is tested each time because a handler may close the connection, as a refused login
    // does; the remaining packets are then left alone.
    while (alive && received_.size() >= PacketSize && socket_->state() == QAbstractSocket::ConnectedState) {
        const TUploadPacket p = DecodePacket(received_.constData());
        received_.remove(0, PacketSize);
        scrivo::Trace("upload", QStringLiteral("received code %1, text of %2 units").arg(p.Command).arg(p.Text.size()));
        Dispatch(p.Command, p.Text);
    }
}

void TSendFile::Dispatch(uint8_t command, const QString &text)
{
    switch (command) {
    case ucLoginAccepted:
        emit LoginAccepted(text);
        SendPacket(ucCategories, 0, QString());
        break;
    case ucLoginRefused: emit LoginRefused(); break;
    case ucCategories: emit CategoriesReset(); break;
    case ucCategoryItem: {
        // Only the first semicolon separates: "12;A;B" gives the ID "12" and the name "A;B".
        const qsizetype at = text.indexOf(QLatin1Char(';'));
        if (at < 0)
            scrivo::Trace("upload", QStringLiteral("category without \";\" skipped"));
        else
            emit CategoryItem(text.left(at), text.mid(at + 1));
        break;
    }
    case ucUpload:
        if (requestPending_ && !file_.isOpen() && !awaitingDone_)
            StartFile();
        else
            scrivo::Trace("upload", QStringLiteral("\"ready\" without a request ignored"));
        break;
    case ucUploadDone:
        if (awaitingDone_) {
            awaitingDone_ = false;
            // The receipt may be handled before the last bytesWritten, so WorkEnd is sent here if
            // needed and still precedes UploadDone.
            if (!workEnded_) {
                workEnded_ = true;
                emit WorkEnd();
            }
            emit UploadDone();
        } else {
            scrivo::Trace("upload", QStringLiteral("\"done\" without a finished file ignored"));
        }
        break;
    default: break;
    }
}

void TSendFile::StartFile()
{
    requestPending_ = false;
    file_.setFileName(requestPath_);
    if (requestPath_.isEmpty() || !file_.open(QIODevice::ReadOnly)) {
        Fail(QStringLiteral("the file cannot be opened"));
        return;
    }
    fileSize_ = file_.size();
    if (fileSize_ > MaxFileSize) {
        file_.close();
        Fail(QStringLiteral("the file is 2 GB or larger"));
        return;
    }
    // Counted before the writes below, which would otherwise be included twice. With an empty send
    // buffer this is 515 + 4 = 519 bytes that must not count as file progress.
    skip_ = socket_->bytesToWrite() + PacketSize + 4;
    queued_ = drained_ = 0;
    nextReport_ = ChunkSize;
    workEnded_ = false;
    WritePacket(ucFileData, int32_t(fileSize_), QFileInfo(requestPath_).fileName());
    QByteArray length(4, '\0');
    qToBigEndian<int32_t>(int32_t(fileSize_), length.data());
    WriteRaw(length);
    emit WorkBegin(fileSize_);
    FillSocket();
    Drained(0);
}

void TSendFile::FillSocket()
{
    // Refills while fewer than 65536 bytes wait, so the file adds at most one chunk beyond that
    // mark. Drained calls again once there is room.
    while (file_.isOpen() && queued_ < fileSize_ && socket_->bytesToWrite() < 2 * ChunkSize) {
        // Never reads past the size announced, even if the file has grown. An empty read means it
        // ended early or failed.
        QByteArray chunk = file_.read(std::min<qint64>(ChunkSize, fileSize_ - queued_));
        if (chunk.isEmpty()) {
            file_.close();
            Fail(QStringLiteral("the file could not be read to its end"));
            return;
        }
        queued_ += chunk.size();
        if (socket_->write(chunk) != chunk.size()) {
            file_.close();
            Fail(QStringLiteral("write failed"));
            return;
        }
    }
    if (file_.isOpen() && queued_ == fileSize_)
        FinishFile();
}

void TSendFile::FinishFile()
{
    // Closed before the held packets go out, so later SendPacket calls write directly again.
    file_.close();
    awaitingDone_ = true;
    const QList<QByteArray> held = std::exchange(waiting_, {});
    for (QByteArray b : held)
        WriteRaw(b);
}

void TSendFile::Drained(qint64 bytes)
{
    if (!awaitingDone_ && !file_.isOpen())
        return;
    // The first skip_ bytes belong to earlier packets and the file header. The cap below leaves
    // out packets sent after the file.
    const qint64 before = std::min(bytes, skip_);
    skip_ -= before;
    drained_ = std::min(fileSize_, drained_ + bytes - before);
    const QPointer<TSendFile> alive(this);
    // Reports each full chunk and then the remainder: 70000 bytes give 32768, 65536 and 70000. The
    // last condition stops the loop after the final report.
    while (alive && (drained_ >= nextReport_ || drained_ == fileSize_) && nextReport_ - ChunkSize < fileSize_) {
        emit Work(std::min(nextReport_, fileSize_));
        nextReport_ += ChunkSize;
    }
    if (!alive)
        return;
    if (drained_ == fileSize_ && skip_ == 0 && !workEnded_) {
        workEnded_ = true;
        emit WorkEnd();
    }
    if (alive && file_.isOpen())
        FillSocket();
}

void TSendFile::Fail(const QString &why)
{
    scrivo::Trace("upload", QStringLiteral("connection ended: ") + why);
    // Set before abort(), which emits disconnected at once: the dialog asks Busy() in that
    // handler.
    failed_ = true;
    socket_->abort();
}
