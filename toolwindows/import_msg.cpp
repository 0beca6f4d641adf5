/*
 * Shows a help page in the interface language, with a check box and an OK button that ends the
 * dialog with 1. The constructor does all the work: HelpFileName turns LanguageID into a
 * three-letter code and a path, and the file found there is loaded into the text view. The state
 * of the check box is not read here; that is left to the user of the dialog.
 */
#include "toolwindows/import_msg.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <initializer_list>

#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/paths.h"

namespace {

struct TCodeIds {
    const char *Code = nullptr;
    std::initializer_list<int> Ids;
};

// Languages with a help file of their own; every other one gets English.
const TCodeIds HelpCodes[] = {
    {"BGR", {1026}},
    {"CHT", {1028, 3076, 5124}},
    {"CSY", {1029}},
    {"DAN", {1030}},
    {"DEU", {1031, 2055, 3079, 4103, 5127}},
    {"FIN", {1035}},
    {"FRA", {1036, 2060, 3084, 4108, 5132, 6156}},
    {"ITA", {1040, 2064}},
    {"JPN", {1041}},
    {"KOR", {1042}},
    {"NON", {1044, 2068}},
    {"PLK", {1045}},
    {"PTB", {1046, 2070}},
    {"ROM", {1048}},
    {"RUS", {1049}},
    {"SVE", {1053, 2077}},
    {"IND", {1057}},
    {"LTH", {1063}},
    {"FAR", {1065}},
    {"VIT", {1066}},
    {"MNN", {1104}},
    {"CHS", {2052, 4100}},
};

QString HelpCode(int id)
{
    // Locale ids of one language lie 1024 apart, so the many Arabic and Spanish variants are
    // matched by arithmetic instead of table rows. For example 3082 = 1034 + 2 * 1024 gives ESN,
    // while 2052 fits neither series and is found in the table as CHS.
    if (id >= 1025 && id <= 16385 && (id - 1025) % 1024 == 0)
        return QStringLiteral("ARA");
    if (id >= 1034 && id <= 21514 && (id - 1034) % 1024 == 0)
        return QStringLiteral("ESN");
    for (const TCodeIds &c : HelpCodes)
        for (int i : c.Ids)
            if (i == id)
                return QString::fromLatin1(c.Code);
    return QStringLiteral("ENU");
}

QString HelpPath(const QString &code)
{
    return scrivo::paths::DataDir() + QStringLiteral("Import/HelpImport_") + code + QStringLiteral(".html");
}

}  // namespace

QString TfrmImportMsg::HelpFileName(int languageId)
{
    const QString own = HelpPath(HelpCode(languageId));
    // Only the language's own file is checked; the English path is returned even if no such file
    // exists.
    return QFile::exists(own) ? own : HelpPath(QStringLiteral("ENU"));
}

TfrmImportMsg::TfrmImportMsg()
    : TModalForm(QStringLiteral("TfrmImportMsg"), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmImportMsg"));
    setFixedSize(520, 400);
    RichEdit1 = new QTextBrowser(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(8, 8, 504, 340);
    RichEdit1->setReadOnly(true);
    RichEdit1->setOpenLinks(false);
    chkShowMsg = new QCheckBox(this);
    chkShowMsg->setObjectName(QStringLiteral("chkShowMsg"));
    chkShowMsg->setGeometry(8, 362, 300, 22);
    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(437, 360, 75, 25);
    connect(btnOk, &QPushButton::clicked, this, [this] { EndModal(1); });

    setWindowTitle(LangText("ShowImportMsg", 1900));
    chkShowMsg->setText(LangText("ShowImportMsg", 1901));
    btnOk->setText(LangText("Common", 1));
    // A file that cannot be opened leaves the view empty. At most 1 MiB is read, so a longer page
    // would be cut off.
    QFile help(HelpFileName(LanguageID));
    if (help.open(QIODevice::ReadOnly))
        RichEdit1->setHtml(QString::fromUtf8(help.read(1 << 20)));
}
