#include "elster/app/protokollausgabe.h"

#include "foundation/hdinit.h"
#include "foundation/ui.h"
#include "platform/sys/sys.h"

#include <QDir>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringEncoder>

namespace elster_app {

bool BildschirmProtokoll::open(bool)
{
    FZeilen.clear();
    FOffen = true;
    return true;
}

void BildschirmProtokoll::line(const QString &text)
{
    if (FOffen)
        FZeilen.append(text);
}

void BildschirmProtokoll::close()
{
    if (!FOffen)
        return;
    FOffen = false;
    // In test mode the screen file has a fixed name and stays for the test.
    QString ordner = foundation::konfPfad(7);
    if (ordner.isEmpty())
        ordner = QDir::tempPath();
    FDatei = QDir(ordner).filePath(platform::sys::testMode() ? QStringLiteral("DRUCK.TMP")
                                                               : QStringLiteral("DRUCK0.TMP"));
    QSaveFile f(FDatei);
    if (f.open(QIODevice::WriteOnly)) {
        QStringEncoder latin(QStringConverter::Latin1);
        for (const QString &z : std::as_const(FZeilen))
            f.write(QByteArray(latin(z)) + "\r\n");
        f.commit();
    }
    if (!platform::sys::testMode())
        foundation::ui().message(QStringLiteral("Protokoll"), FZeilen.join(u'\n'),
                                 foundation::MessageKind::Information);
}

} // namespace elster_app
