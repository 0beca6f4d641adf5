/*
 * Turns requests and replies into length-prefixed byte frames and back. The encoders append fields
 * with Put and wrap the body in Frame; the decoders take a body that TakeFrame has already cut
 * from its prefix and read it through a Cursor, in the order the encoder wrote it. That order is
 * the format, so a field added or moved on one side must change on the other, and in
 * RequestHeaderBytes for a request. Nothing is kept between calls; the receive buffer belongs to
 * the caller.
 */
#include "platform/ipc_wire.h"

#include <QtEndian>

namespace scrivo::ipc {
namespace {

template <typename T>
void Put(QByteArray &out, T v)
{
    char b[sizeof(T)];
    qToLittleEndian(v, b);
    out.append(b, sizeof(T));
}

// Reads fixed-size fields from a body; any read past the end sets ok = false.
struct Cursor {
    // A reference, so the body must outlive the cursor.
    const QByteArray &data;
    qsizetype pos = 0;
    // Once false it stays false and later reads give zeros or empty arrays, so a caller can read a
    // run of fields and test it once at the end.
    bool ok = true;

    template <typename T>
    T Get()
    {
        // Compares the bytes left with the bytes needed; adding the size to pos instead could
        // overflow.
        if (!ok || data.size() - pos < qsizetype(sizeof(T))) {
            ok = false;
            return T{};
        }
        const T v = qFromLittleEndian<T>(data.constData() + pos);
        pos += sizeof(T);
        return v;
    }
    QByteArray Bytes(qsizetype n)
    {
        if (!ok || n < 0 || data.size() - pos < n) {
            ok = false;
            return {};
        }
        QByteArray b = data.mid(pos, n);
        pos += n;
        return b;
    }
    QByteArray Rest() { return ok ? data.mid(pos) : QByteArray(); }
};

QByteArray Frame(const QByteArray &body)
{
    QByteArray out;
    out.reserve(4 + body.size());
    Put<quint32>(out, quint32(body.size()));
    out.append(body);
    return out;
}

}  // namespace

QByteArray EncodeRequest(const Request &r)
{
    QByteArray body;
    body.reserve(RequestHeaderBytes + r.payload.size());
    Put<quint8>(body, quint8(r.kind));
    Put<quint32>(body, r.target);
    Put<quint32>(body, r.msg);
    Put<quint64>(body, r.wParam);
    Put<qint64>(body, r.lParam);
    body.append(r.payload);
    return Frame(body);
}

QByteArray EncodeReply(const Reply &r)
{
    QByteArray body;
    Put<qint64>(body, r.result);
    body.append(r.payload);
    return Frame(body);
}

bool DecodeRequest(const QByteArray &body, Request &r)
{
    if (body.size() < RequestHeaderBytes || body.size() > MaxRequestBody)
        return false;
    Cursor c{body};
    const quint8 kind = c.Get<quint8>();
    r.target = c.Get<quint32>();
    r.msg = c.Get<quint32>();
    r.wParam = c.Get<quint64>();
    r.lParam = c.Get<qint64>();
    r.payload = c.Rest();
    if (!c.ok)
        return false;
    switch (kind) {
    case quint8(Kind::Post): r.kind = Kind::Post; return r.msg != WM_COPYDATA && r.payload.isEmpty();
    case quint8(Kind::Send):
        r.kind = Kind::Send;
        // The first 8 bytes are dwData, so a payload of exactly 8 is valid and carries no data
        // bytes.
        if (r.msg == WM_COPYDATA)
            return r.payload.size() >= 8 && r.payload.size() - 8 <= CopyDataMaxBytes;
        return r.payload.isEmpty();
    case quint8(Kind::Find): {
        r.kind = Kind::Find;
        QString cls, title;
        // The names are thrown away; the call only checks that the two strings fill the payload
        // exactly.
        return DecodeFind(r.payload, cls, title);
    }
    case quint8(Kind::Query):
        r.kind = Kind::Query;
        return r.msg >= QueryIsWindow && r.msg <= QueryForeground && r.payload.isEmpty();
    default: return false;
    }
}

bool DecodeReply(const QByteArray &body, Reply &r)
{
    if (body.size() < 8 || body.size() > MaxReplyBody)
        return false;
    Cursor c{body};
    r.result = c.Get<qint64>();
    r.payload = c.Rest();
    return c.ok;
}

int TakeFrame(QByteArray &buf, QByteArray &body, int minBody, int maxBody)
{
    if (buf.size() < 4)
        return 0;
    const quint32 len = qFromLittleEndian<quint32>(buf.constData());
    // Tested before the body is waited for, so a bad length is refused after four bytes. With
    // minBody 25, a length of 24 gives -1; a length of 25 gives 0 until buf holds 29 bytes.
    if (len < quint32(minBody) || len > quint32(maxBody))
        return -1;
    if (buf.size() - 4 < qsizetype(len))
        return 0;
    body = buf.mid(4, len);
    buf.remove(0, 4 + len);
    return 1;
}

QByteArray EncodeFind(const QString &className, const QString &title)
{
    const QByteArray c = className.toUtf8(), t = title.toUtf8();
    QByteArray out;
    Put<quint32>(out, quint32(c.size()));
    out.append(c);
    Put<quint32>(out, quint32(t.size()));
    out.append(t);
    return out;
}

bool DecodeFind(const QByteArray &payload, QString &className, QString &title)
{
    Cursor c{payload};
    const QByteArray cls = c.Bytes(c.Get<quint32>());
    const QByteArray t = c.Bytes(c.Get<quint32>());
    // Trailing bytes are refused too: class "ab" and title "c" take 4 + 2 + 4 + 1 = 11 bytes, and
    // pos must end at 11.
    if (!c.ok || c.pos != payload.size())
        return false;
    className = QString::fromUtf8(cls);
    title = QString::fromUtf8(t);
    return true;
}

}  // namespace scrivo::ipc
