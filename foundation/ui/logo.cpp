/*
 * Reads and writes the two-picture logo file and paints the suite's built-in logo into a cached
 * image. lies_logodatei loads the bytes, lies_logobild walks the picture headers with lies_an, and
 * baue_logodatei writes the same layout back. The painted logo is created lazily by LogoOeffnen,
 * copied to a device by LogoZeichnen and freed by LogoSchliessen.
 */
#include "foundation/ui/logo.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QtEndian>

#include <memory>

namespace foundation {

namespace {

QString beschaedigt(const QString &name)
{
    // Without a file name the message names the default logo file.
    return QStringLiteral("Die Logodatei %1 ist beschädigt.").arg(name.isEmpty() ? QString::fromLatin1(kLogodateiName) : name);
}

// Reads kind and length at `pos`; checks that the picture lies in the file.
LogoBild lies_an(const QByteArray &datei, qsizetype &pos, const QString &name)
{
    // The 6 header bytes (kind, length) must be present before anything is read; pos ends past
    // header and picture, so a second call reads the next picture.
    if (pos + 6 > datei.size())
        throw LogoFehler(beschaedigt(name).toStdString());
    const auto *p = reinterpret_cast<const uchar *>(datei.constData()) + pos;
    LogoBild b;
    b.art = qFromLittleEndian<quint16>(p);
    const qint32 laenge = qFromLittleEndian<qint32>(p + 2);
    pos += 6;
    // Compared as laenge > size - pos so the sum cannot overflow; for example, a 20-byte file with
    // pos at 10 allows at most 10 picture bytes.
    if (laenge < 0 || laenge > datei.size() - pos)
        throw LogoFehler(beschaedigt(name).toStdString());
    b.daten = datei.mid(pos, laenge);
    pos += laenge;
    return b;
}

std::unique_ptr<QImage> suiteLogo;

void maleSuiteLogo(QPainter &p)
{
    const QSize g = logoGroesse();
    QLinearGradient verlauf(0, 0, 0, g.height());
    verlauf.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    verlauf.setColorAt(1, QColor(0x0b, 0x25, 0x4a));
    p.fillRect(QRect(QPoint(0, 0), g), verlauf);
    p.setRenderHint(QPainter::Antialiasing);
    // The emblem: a house gable over a bar.
    p.setPen(QPen(QColor(0xf2, 0xb1, 0x34), 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF giebel[] = {{184, 150}, {264, 70}, {344, 150}};
    p.drawPolyline(giebel, 3);
    p.fillRect(QRectF(204, 160, 120, 14), QColor(0xf2, 0xb1, 0x34));
    p.setPen(Qt::white);
    QFont titel(QStringLiteral("Liberation Sans"), 30, QFont::Bold);
    p.setFont(titel);
    p.drawText(QRect(0, 190, g.width(), 50), Qt::AlignCenter, QStringLiteral("ZORVIMATIK"));
    QFont unter(QStringLiteral("Liberation Sans"), 16);
    p.setFont(unter);
    p.drawText(QRect(0, 245, g.width(), 40), Qt::AlignCenter, QStringLiteral("Handwerkersystem"));
}

} // namespace

LogoBild lies_logobild(const QByteArray &datei, int nr, const QString &dateiname)
{
    // Skips the 4 leading bytes; picture 2 is reached only by reading past picture 1, and any nr
    // other than 2 gives picture 1.
    qsizetype pos = 4;
    LogoBild b = lies_an(datei, pos, dateiname);
    if (nr == 2)
        b = lies_an(datei, pos, dateiname);
    return b;
}

LogoBild lies_logodatei(const QString &pfad, int nr)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        throw LogoFehler(QStringLiteral("Die Logodatei %1 kann nicht gelesen werden: %2").arg(pfad, f.errorString()).toStdString());
    const QByteArray daten = f.readAll();
    // A read error after a successful open is reported like a failed open.
    if (f.error() != QFileDevice::NoError)
        throw LogoFehler(QStringLiteral("Die Logodatei %1 kann nicht gelesen werden: %2").arg(pfad, f.errorString()).toStdString());
    return lies_logobild(daten, nr, pfad);
}

QByteArray baue_logodatei(const LogoBild &bild1, const LogoBild &bild2)
{
    // The uninterpreted prefix is written as 4 zero bytes.
    QByteArray out(4, '\0');
    for (const LogoBild *b : {&bild1, &bild2}) {
        uchar kopf[6];
        qToLittleEndian<quint16>(quint16(b->art), kopf);
        qToLittleEndian<qint32>(qint32(b->daten.size()), kopf + 2);
        out.append(reinterpret_cast<const char *>(kopf), 6);
        out.append(b->daten);
    }
    return out;
}

QSize logoGroesse() { return {529, 345}; }

void LogoOeffnen()
{
    // Painted only once; later calls reuse the image until LogoSchliessen.
    if (suiteLogo)
        return;
    suiteLogo = std::make_unique<QImage>(logoGroesse(), QImage::Format_RGB32);
    QPainter p(suiteLogo.get());
    maleSuiteLogo(p);
}

void LogoZeichnen(QPaintDevice *geraet)
{
    if (!geraet)
        return;
    // Opens the logo itself, so callers need not call LogoOeffnen first.
    LogoOeffnen();
    QPainter p(geraet);
    p.drawImage(QPoint(0, 0), *suiteLogo);
}

void LogoSchliessen() { suiteLogo.reset(); }

} // namespace foundation
