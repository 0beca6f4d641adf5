/*
 * Turns the bytes of a profile file into a TPrxProfile in one forward pass over its XML.
 * LoadPrxProfile reads the file and hands the bytes to ParsePrxProfile, which decodes them to text
 * and feeds each start element to a TParser. The parser remembers which kind of stream it is in,
 * since later elements are taken or skipped by that. The first bad value stops the pass, and no
 * partly filled profile is returned.
 */
#include "platform/media/prx_profile.h"

#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace scrivo::media {
namespace {

// Major types of the streams, as the profile files spell them.
const QString VideoMajorType = QStringLiteral("{73646976-0000-0010-8000-00AA00389B71}");
const QString AudioMajorType = QStringLiteral("{73647561-0000-0010-8000-00AA00389B71}");

// Picks the encoding from a byte-order mark, else from where the zero byte falls in the first two
// bytes: "<p" is 3C 00 in little-endian UTF-16 and 00 3C in big-endian. Text that matches neither
// is decoded as UTF-8.
QString DecodeText(const QByteArray &bytes)
{
    QStringConverter::Encoding enc = QStringConverter::Utf8;
    if (bytes.startsWith("\xFF\xFE") || (bytes.size() > 1 && bytes[0] != 0 && bytes[1] == 0))
        enc = QStringConverter::Utf16LE;
    else if (bytes.startsWith("\xFE\xFF") || (bytes.size() > 1 && bytes[0] == 0 && bytes[1] != 0))
        enc = QStringConverter::Utf16BE;
    QStringDecoder dec(enc);
    QString text = dec(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

enum class TStream { None, Video, Audio };

// Collects the profile across calls of Element. Stream holds the type of the latest streamconfig,
// so that element must come before the headers that belong to it.
struct TParser {
    TPrxProfile P;
    TStream Stream = TStream::None;
    QString Error;

    // Reads a whole number within lo..hi. A missing attribute reads as empty text and fails like a
    // malformed one. The 0 returned on failure is no usable value: the caller has to look at
    // Error, which keeps the first failure.
    qint64 Number(const QXmlStreamAttributes &a, const char *name, qint64 lo, qint64 hi)
    {
        const QString v = a.value(QLatin1String(name)).toString();
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (!ok || n < lo || n > hi) {
            if (Error.isEmpty())
                Error = QStringLiteral("Bad value of %1: \"%2\"").arg(QLatin1String(name), v.left(40));
            return 0;
        }
        return n;
    }

    void Element(const QXmlStreamReader &r)
    {
        const QStringView name = r.name();
        const QXmlStreamAttributes a = r.attributes();
        if (name == QLatin1String("profile")) {
            P.Name = a.value(QLatin1String("name")).toString();
        } else if (name == QLatin1String("streamconfig")) {
            const QString major = a.value(QLatin1String("majortype")).toString();
            Stream = major.compare(VideoMajorType, Qt::CaseInsensitive) == 0 ? TStream::Video
                : major.compare(AudioMajorType, Qt::CaseInsensitive) == 0    ? TStream::Audio
                                                                             : TStream::None;
            // The bit rate is checked for streams of other types too, so a bad one there also
            // rejects the profile. The upper limits passed to Number here and below fit an int, so
            // the casts lose nothing.
            const int bitrate = int(Number(a, "bitrate", 0, 100000000));
            if (Stream == TStream::Video) {
                P.HasVideo = true;
                P.VideoBitrate = bitrate;
            } else if (Stream == TStream::Audio) {
                P.HasAudio = true;
                P.AudioBitrate = bitrate;
            }
        } else if (name == QLatin1String("videoinfoheader") && Stream == TStream::Video) {
            // In 100-ns units, so 400000 is 40 ms, or 25 frames a second.
            P.FrameInterval100ns = Number(a, "avgtimeperframe", 0, 100000000);
        } else if (name == QLatin1String("rcsource") && Stream == TStream::Video) {
            // The lower limit of 1 leaves 0 to mean that no size was read, which ParsePrxProfile
            // tests at the end.
            P.VideoWidth = int(Number(a, "right", 1, 4096));
            P.VideoHeight = int(Number(a, "bottom", 1, 4096));
        } else if (name == QLatin1String("waveformatex") && Stream == TStream::Audio) {
            P.AudioChannels = int(Number(a, "nChannels", 1, 8));
            P.AudioSampleRate = int(Number(a, "nSamplesPerSec", 1, 192000));
        }
    }
};

}

std::optional<TPrxProfile> ParsePrxProfile(const QByteArray &bytes, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<TPrxProfile> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Checked before decoding, so an oversized input costs no conversion or parsing.
    if (bytes.size() > PrxMaxFileBytes)
        return fail(QStringLiteral("Profile file too large"));
    QXmlStreamReader r(DecodeText(bytes));
    TParser p;
    bool root = false;
    while (!r.atEnd() && p.Error.isEmpty()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Only the first element has to be the profile; those after it go to the parser whatever
        // their depth.
        if (!root && r.name() != QLatin1String("profile"))
            return fail(QStringLiteral("Not a media profile"));
        root = true;
        p.Element(r);
    }
    if (!p.Error.isEmpty())
        return fail(p.Error);
    if (r.hasError())
        return fail(QStringLiteral("Profile text broken at line %1: %2").arg(r.lineNumber()).arg(r.errorString()));
    if (!root)
        return fail(QStringLiteral("Not a media profile"));
    if (p.P.HasVideo && (p.P.VideoWidth == 0 || p.P.VideoHeight == 0))
        return fail(QStringLiteral("Profile video stream without a size"));
    return p.P;
}

std::optional<TPrxProfile> LoadPrxProfile(const QString &fileName, QString *error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot open %1: %2").arg(fileName, f.errorString());
        return std::nullopt;
    }
    // Asks for one byte more than allowed: a larger file yields 1048577 bytes and fails the size
    // check without being read whole.
    return ParsePrxProfile(f.read(PrxMaxFileBytes + 1), error);
}

}
