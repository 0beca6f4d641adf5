/*
 * Builds the settings dialog in code: ten tab pages, their controls and the buttons below them.
 * Controls whose text depends on the language are entered in captions_ with a section and key, and
 * ApplyTexts later writes the text into them, so the builders leave them empty. The constructor
 * makes the pages first, then the four Build methods fill them, then the focus filter goes on the
 * edits and FormCreate sets texts, lists and start states, which needs the controls in place. The
 * colour box and its list both paint through cbNoteColorDrawItem.
 */
#include "toolwindows/config_dialog.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/form.h"
#include "toolwindows/board_access.h"

namespace {

// The label is made empty; its callers enter it in captions_, and ApplyTexts gives it its text.
QLabel *Caption(QWidget *parent, int x, int y, int width = 200)
{
    auto *l = new QLabel(parent);
    l->setGeometry(x, y, width, 17);
    return l;
}

// Paints the colour rows of cbNoteColor through the dialog's owner drawing.
class TNoteColorDelegate : public QStyledItemDelegate {
public:
    TNoteColorDelegate(const TfrmConfig *dlg, QObject *parent) : QStyledItemDelegate(parent), dlg_(dlg) {}
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        // The view uses one painter for its rows, so a pen, brush or font set by the owner drawing
        // must not reach the next row.
        p->save();
        dlg_->cbNoteColorDrawItem(*p, opt.rect, index.row(), opt.state & QStyle::State_Selected);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {200, 18}; }

private:
    const TfrmConfig *dlg_;
};

// The closed box shows its chosen row with the same owner drawing.
class TNoteColorBox : public QComboBox {
public:
    TNoteColorBox(const TfrmConfig *dlg, QWidget *parent) : QComboBox(parent), dlg_(dlg) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        // The style draws the frame and arrow here; without the text it has no colour name to put
        // under the owner-drawn row.
        opt.currentText.clear();
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        // The index is -1 while the list is empty or no row is chosen, and there is then no colour
        // to draw.
        if (currentIndex() < 0)
            return;
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        dlg_->cbNoteColorDrawItem(p, field, currentIndex(), false);
    }

private:
    const TfrmConfig *dlg_;
};

// Swallows every key (the profile list is chosen with the mouse only).
class TKeySwallower : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *e) override
    {
        // True stops the event before the box sees it, so arrow keys and typed letters cannot
        // change the row; mouse and wheel events return false and go on.
        return e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
    }
};

// Runs the dialog's OnEnter handler when an edit gets the focus.
class TEnterFilter : public QObject {
public:
    TEnterFilter(TfrmConfig *dlg) : QObject(dlg), dlg_(dlg) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn)
            dlg_->edtDocFolderEnter();
        return false;
    }

private:
    TfrmConfig *dlg_;
};

}  // namespace

int TfrmConfig::LanguageRow(int languageId)
{
    // The result is the position in LanguageIds, or -1 for an id that is not listed, the same
    // value QComboBox uses for no row.
    for (size_t i = 0; i < LanguageIds.size(); ++i)
        if (LanguageIds[i] == languageId)
            return int(i);
    return -1;
}

TfrmConfig::TfrmConfig()
    : TModalForm(QStringLiteral("TfrmConfig"),
                 Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmConfig"));
    setFixedSize(476, 420);
    PageControl1 = Place(new QTabWidget(this), "PageControl1", 8, 8, 460, 364);
    const auto tab = [this](const char *name, int key) {
        // The page has no parent here because addTab takes it over. Its title stays empty until
        // ApplyTexts, and the order of the calls below is the order of the tabs.
        auto *w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        PageControl1->addTab(w, QString());
        captions_.push_back({w, "Config", key});
        return w;
    };
    tsFolder = tab("tsFolder", 301);
    tsPen = tab("tsPen", 342);
    tsNote = tab("tsNote", 312);
    tsDual = tab("tsDual", 315);
    tsRecord = tab("tsRecord", 319);
    tsUpload = tab("tsUpload", 375);
    tsVolume = tab("tsVolume", 324);
    tsOption = tab("tsOption", 332);
    tsUpdate = tab("tsUpdate", 379);
    tsInfo = tab("tsInfo", 323);

    btnVK = Place(new QPushButton(this), "btnVK", 8, 384, 75, 25);
    btnVK->setText(QStringLiteral("⌨"));
    btnOk = Place(new QPushButton(this), "btnOk", 312, 384, 75, 25);
    btnCancel = Place(new QPushButton(this), "btnCancel", 393, 384, 75, 25);
    captions_.push_back({btnOk, "Common", 1});
    captions_.push_back({btnCancel, "Common", 2});
    connect(btnOk, &QPushButton::clicked, this, &TfrmConfig::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmConfig::btnCancelClick);
    connect(btnVK, &QPushButton::clicked, this, &TfrmConfig::btnVKClick);

    BuildFolderPen();
    BuildNote();
    BuildRecord();
    BuildOthers();

    auto *enter = new TEnterFilter(this);
    // One filter object serves all six edits. The loop has to follow the Build methods, because
    // they set these pointers.
    for (QLineEdit *e : {edtDocFolder, edtLogoFile, edtBGFile, edtRecFolder, edtServerIP, edtServerPort})
        e->installEventFilter(enter);
    FormCreate();
}

TfrmConfig::~TfrmConfig() { FormDestroy(); }

void TfrmConfig::BuildFolderPen()
{
    auto *gb = Place(new QGroupBox(tsFolder), "gbDocFolder", 8, 8, 436, 70);
    captions_.push_back({gb, "Config", 302});
    captions_.push_back({Caption(gb, 12, 22, 60), "Config", 303});
    edtDocFolder = Place(new QLineEdit(gb), "edtDocFolder", 12, 40, 380, 22);
    SpeedButton1 = Place(new QToolButton(gb), "SpeedButton1", 398, 40, 26, 22);
    SpeedButton1->setText(QStringLiteral("…"));
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmConfig::SpeedButton1Click);

    gb = Place(new QGroupBox(tsPen), "gbPen", 8, 8, 436, 150);
    captions_.push_back({gb, "Config", 343});
    // Four rows 30 pixels apart: for i = 2 the caption key is 346 and udFPenWidth3 stands at y 84.
    for (int i = 0; i < 4; ++i) {
        captions_.push_back({Caption(gb, 12, 26 + 30 * i, 150), "Config", 344 + i});
        auto *sb = new QSpinBox(gb);
        sb->setObjectName(QStringLiteral("udFPenWidth%1").arg(i + 1));
        sb->setGeometry(170, 24 + 30 * i, 60, 22);
        sb->setRange(1, 10);
        if (auto *edit = sb->findChild<QLineEdit *>())
            edit->setReadOnly(true);  // the arrows change it, typing does not
        udFPenWidth[size_t(i)] = sb;
    }
}

void TfrmConfig::BuildNote()
{
    auto *gb = Place(new QGroupBox(tsNote), "gbNote", 8, 8, 436, 320);
    captions_.push_back({gb, "Config", 313});
    captions_.push_back({Caption(gb, 12, 22, 120), "Config", 314});
    cbNoteColor = Place(new TNoteColorBox(this, gb), "cbNoteColor", 140, 20, 220, 22);
    cbNoteColor->setItemDelegate(new TNoteColorDelegate(this, cbNoteColor));
    btnNotePreview = Place(new QPushButton(gb), "btnNotePreview", 366, 20, 60, 22);
    btnNotePreview->setText(QStringLiteral("…"));
    connect(btnNotePreview, &QPushButton::clicked, this, &TfrmConfig::btnNotePreviewClick);

    // Lays out one file row: the caption at y, the edit and the pick and delete buttons 18 pixels
    // lower, so y = 50 puts them at 68. The pointer parameters are references to the dialog's
    // members, which are set only by the call; the connects must therefore come after it.
    const auto fileRow = [&](int y, int key, QLineEdit *&edit, const char *editName, QToolButton *&pick,
                             const char *pickName, QToolButton *&del, const char *delName) {
        captions_.push_back({Caption(gb, 12, y, 300), "Config", key});
        edit = Place(new QLineEdit(gb), editName, 12, y + 18, 350, 22);
        pick = Place(new QToolButton(gb), pickName, 366, y + 18, 26, 22);
        pick->setText(QStringLiteral("…"));
        del = Place(new QToolButton(gb), delName, 398, y + 18, 26, 22);
        del->setText(QStringLiteral("✕"));
    };
    fileRow(50, 350, edtBGFile, "edtBGFile", btnBGFile, "btnBGFile", btnDelBGFile, "btnDelBGFile");
    connect(btnBGFile, &QToolButton::clicked, this, &TfrmConfig::btnBGFileClick);
    connect(btnDelBGFile, &QToolButton::clicked, this, &TfrmConfig::btnDelBGFileClick);
    captions_.push_back({Caption(gb, 12, 96, 180), "Config", 351});
    tbBGTrans = Place(new QSlider(Qt::Horizontal, gb), "tbBGTrans", 190, 94, 190, 22);
    lblBGTransValue = Place(new QLabel(gb), "lblBGTransValue", 386, 96, 40, 17);
    fileRow(124, 352, edtLogoFile, "edtLogoFile", btnLogo, "btnLogo", btnDelLogoFile, "btnDelLogoFile");
    connect(btnLogo, &QToolButton::clicked, this, &TfrmConfig::btnLogoClick);
    connect(btnDelLogoFile, &QToolButton::clicked, this, &TfrmConfig::btnDelLogoFileClick);
    captions_.push_back({Caption(gb, 12, 170, 180), "Config", 354});
    tbLogoTrans = Place(new QSlider(Qt::Horizontal, gb), "tbLogoTrans", 190, 168, 190, 22);
    lblLogoTransValue = Place(new QLabel(gb), "lblLogoTransValue", 386, 170, 40, 17);
    // The default slider range ends at 99 and would clamp higher values. It is widened before the
    // handlers below are connected.
    for (QSlider *s : {tbBGTrans, tbLogoTrans})
        s->setRange(0, 255);
    connect(tbBGTrans, &QSlider::valueChanged, this, &TfrmConfig::tbBGTransChange);
    connect(tbLogoTrans, &QSlider::valueChanged, this, &TfrmConfig::tbLogoTransChange);

    captions_.push_back({Caption(gb, 12, 200, 180), "Config", 353});
    // A button group is exclusive by default, so checking one position releases the other. The ids
    // run 1 to 9 by rows: i = 5 becomes id 6 in the third column of the second row, at x 246, y
    // 228.
    logoGroup_ = new QButtonGroup(this);
    for (int i = 0; i < 9; ++i) {
        auto *b = new QToolButton(gb);
        b->setObjectName(QStringLiteral("btnLogoPos%1").arg(i + 1));
        b->setGeometry(190 + 28 * (i % 3), 200 + 28 * (i / 3), 26, 26);
        b->setCheckable(true);
        b->setProperty("Tag", i + 1);
        logoGroup_->addButton(b, i + 1);
        btnLogoPos[size_t(i)] = b;
    }
}

void TfrmConfig::BuildRecord()
{
    auto *gb = Place(new QGroupBox(tsRecord), "gbRecord", 8, 8, 436, 320);
    captions_.push_back({gb, "Config", 320});
    const auto combo = [&](int y, int key, const char *name) {
        captions_.push_back({Caption(gb, 12, y + 2, 150), "Config", key});
        return Place(new QComboBox(gb), name, 170, y, 254, 22);
    };
    cbContentsType = combo(20, 355, "cbContentsType");
    cbVideoDevice = combo(48, 360, "cbVideoDevice");
    cbInputType = combo(76, 361, "cbInputType");
    chkUseDVAudio = Place(new QCheckBox(gb), "chkUseDVAudio", 170, 102, 254, 20);
    chkUseDVAudio->setText(QStringLiteral("DV Audio"));
    cbVideoProfile = combo(126, 362, "cbVideoProfile");
    cbVideoPos = combo(154, 365, "cbVideoPos");
    cbAudioDevice = combo(182, 363, "cbAudioDevice");
    cbAudioProfile = combo(210, 364, "cbAudioProfile");
    // The box is both the filtered object and the filter's parent, so the two are deleted
    // together.
    cbVideoProfile->installEventFilter(new TKeySwallower(cbVideoProfile));
    // activated and clicked answer the user's actions; filling the list or setting the check mark
    // in code does not run these handlers.
    connect(cbVideoDevice, &QComboBox::activated, this, &TfrmConfig::cbVideoDeviceChange);
    connect(chkUseDVAudio, &QCheckBox::clicked, this, &TfrmConfig::chkUseDVAudioClick);

    captions_.push_back({Caption(gb, 12, 240, 60), "Config", 321});
    edtRecFolder = Place(new QLineEdit(gb), "edtRecFolder", 70, 238, 322, 22);
    SpeedButton2 = Place(new QToolButton(gb), "SpeedButton2", 398, 238, 26, 22);
    SpeedButton2->setText(QStringLiteral("…"));
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmConfig::SpeedButton2Click);
    chkRecord = Place(new QCheckBox(gb), "chkRecord", 12, 266, 412, 20);
    chkConfirmRec = Place(new QCheckBox(gb), "chkConfirmRec", 12, 290, 412, 20);
    captions_.push_back({chkRecord, "Config", 322});
    captions_.push_back({chkConfirmRec, "Config", 331});
}

void TfrmConfig::BuildOthers()
{
    // Dual display
    auto *gb = Place(new QGroupBox(tsDual), "gbDual", 8, 8, 436, 60);
    captions_.push_back({gb, "Config", 316});
    chkUseDual = Place(new QCheckBox(gb), "chkUseDual", 12, 26, 412, 20);
    captions_.push_back({chkUseDual, "Config", 317});
    captions_.push_back({Caption(tsDual, 12, 76, 430), "Config", 318});

    // Upload contents
    gb = Place(new QGroupBox(tsUpload), "gbServer", 8, 8, 436, 90);
    captions_.push_back({gb, "Config", 376});
    captions_.push_back({Caption(gb, 12, 26, 100), "Config", 377});
    edtServerIP = Place(new QLineEdit(gb), "edtServerIP", 120, 24, 200, 22);
    captions_.push_back({Caption(gb, 12, 56, 100), "Config", 378});
    edtServerPort = Place(new QLineEdit(gb), "edtServerPort", 120, 54, 80, 22);
    // edtServerPortKeyPress: digits only (editing keys such as backspace pass).
    edtServerPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtServerPort));

    // Volume
    gb = Place(new QGroupBox(tsVolume), "gbVolume", 8, 8, 436, 110);
    captions_.push_back({gb, "Config", 325});
    captions_.push_back({Caption(gb, 12, 28, 120), "Config", 326});
    tbSound = Place(new QSlider(Qt::Horizontal, gb), "tbSound", 140, 26, 280, 22);
    captions_.push_back({Caption(gb, 12, 68, 120), "Config", 327});
    tbMic = Place(new QSlider(Qt::Horizontal, gb), "tbMic", 140, 66, 280, 22);

    // Option
    gb = Place(new QGroupBox(tsOption), "gbEraser", 8, 4, 436, 60);
    captions_.push_back({gb, "Config", 333});
    chkConfirmEraser = Place(new QCheckBox(gb), "chkConfirmEraser", 12, 18, 412, 18);
    chkShowCursor = Place(new QCheckBox(gb), "chkShowCursor", 12, 38, 412, 18);
    captions_.push_back({chkConfirmEraser, "Config", 334});
    captions_.push_back({chkShowCursor, "Config", 386});
    gb = Place(new QGroupBox(tsOption), "gbToolPos", 8, 66, 436, 84);
    captions_.push_back({gb, "Config", 335});
    toolPosGroup_ = new QButtonGroup(this);
    // Each entry pairs the member to be filled with its group id. The order is that of the screen
    // and of the text keys, not of the ids: rbTop comes first with id 2 and key 336, rbFloating
    // last with id 5 and key 340 at x 348. Changing the order here moves the buttons and also
    // shifts their captions.
    const std::array<std::pair<QRadioButton **, int>, 5> positions = {
        {{&rbTop, 2}, {&rbBottom, 1}, {&rbLeft, 3}, {&rbRight, 4}, {&rbFloating, 5}}};
    int col = 0;
    for (auto [rb, pos] : positions) {
        *rb = new QRadioButton(gb);
        (*rb)->setGeometry(12 + 84 * col, 20, 82, 18);
        toolPosGroup_->addButton(*rb, pos);
        captions_.push_back({*rb, "Config", 336 + col});
        ++col;
    }
    rbTop->setObjectName(QStringLiteral("rbTop"));
    rbBottom->setObjectName(QStringLiteral("rbBottom"));
    rbLeft->setObjectName(QStringLiteral("rbLeft"));
    rbRight->setObjectName(QStringLiteral("rbRight"));
    rbFloating->setObjectName(QStringLiteral("rbFloating"));
    chkToolPos = Place(new QCheckBox(gb), "chkToolPos", 12, 50, 412, 20);
    captions_.push_back({chkToolPos, "Config", 341});
    connect(chkToolPos, &QCheckBox::clicked, this, &TfrmConfig::chkToolPosClick);
    gb = Place(new QGroupBox(tsOption), "gbImport", 8, 152, 436, 46);
    captions_.push_back({gb, "Config", 373});
    chkShowImportMsg = Place(new QCheckBox(gb), "chkShowImportMsg", 12, 20, 412, 20);
    captions_.push_back({chkShowImportMsg, "Config", 374});
    gb = Place(new QGroupBox(tsOption), "gbLanguage", 8, 200, 436, 124);
    // This group and its caption take their text from the Menu section, which is why a caption
    // entry carries a section beside the key.
    captions_.push_back({gb, "Menu", 817});
    captions_.push_back({Caption(gb, 12, 24, 150), "Menu", 817});
    cbLanguage = Place(new QComboBox(gb), "cbLanguage", 170, 22, 254, 22);
    // A language's row is its position here: the first entry is 0, English 1. The names are not in
    // captions_, so they stay the same whatever language the dialog shows.
    for (const char *name :
         {"한국어",   "English", "日本語",    "français",  "Deutsch", "italiano", "português", "简体中文", "español",
          "русский",  "dansk",   "Indonesia", "български", "polski",  "فارسی",    "Lietuvos",  "Монгол",   "Việt",
          "繁体中文", "Svenska", "Norsk",     "Suomi",     "čeština", "العربية",  "român"})
        cbLanguage->addItem(QString::fromUtf8(name));
    // Set only when the user picks a row, since activated does not fire when code changes it;
    // picking the same row again counts too.
    connect(cbLanguage, &QComboBox::activated, this, [this] { languageTouched_ = true; });
    auto *restart = Caption(gb, 12, 56, 412);
    restart->setWordWrap(true);
    restart->resize(412, 40);
    captions_.push_back({restart, "Config", 318});

    // Update
    gb = Place(new QGroupBox(tsUpdate), "gbUpdate", 8, 8, 436, 110);
    captions_.push_back({gb, "Config", 380});
    rbDefaultServer = Place(new QRadioButton(gb), "rbDefaultServer", 12, 22, 412, 20);
    rbOtherServer = Place(new QRadioButton(gb), "rbOtherServer", 12, 48, 412, 20);
    captions_.push_back({rbDefaultServer, "Config", 381});
    captions_.push_back({rbOtherServer, "Config", 382});
    cbServerList = Place(new QComboBox(gb), "cbServerList", 32, 74, 300, 22);
    connect(rbDefaultServer, &QRadioButton::clicked, this, &TfrmConfig::rbDefaultServerClick);
    // Both radio buttons run one handler, which FormCreate also calls once for the start state, as
    // no click has happened by then.
    connect(rbOtherServer, &QRadioButton::clicked, this, &TfrmConfig::rbDefaultServerClick);

    // Information
    img1 = Place(new QLabel(tsInfo), "img1", 8, 8, 436, 85);
    lblVersion = Place(new QLabel(tsInfo), "lblVersion", 12, 100, 420, 17);
    lblUpdate = Place(new QLabel(tsInfo), "lblUpdate", 12, 124, 300, 17);
    btnUpdate = Place(new QPushButton(tsInfo), "btnUpdate", 320, 120, 100, 25);
    captions_.push_back({btnUpdate, "Config", 330});
    Label1 = Place(new QLabel(tsInfo), "Label1", 12, 156, 420, 17);
    captions_.push_back({Label1, "Config", 381});
    Label1->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release on it.
    Label1->installEventFilter(this);
    connect(btnUpdate, &QPushButton::clicked, this, &TfrmConfig::btnUpdateClick);
}

void TfrmConfig::ApplyTexts()
{
    setWindowTitle(LangText("Config", 300));
    for (const TCaption &c : captions_) {
        const QString text = LangText(c.Section, c.Key);
        // Pages are tested first: a page is a plain QWidget whose title belongs to PageControl1,
        // and indexOf gives -1 for other controls. Check boxes, radio buttons and push buttons all
        // go through QAbstractButton. A control of another type would get no text, so a new kind
        // in captions_ needs its own branch.
        if (const int tab = PageControl1->indexOf(c.Control); tab >= 0)
            PageControl1->setTabText(tab, text);
        else if (auto *gb = qobject_cast<QGroupBox *>(c.Control))
            gb->setTitle(text);
        else if (auto *b = qobject_cast<QAbstractButton *>(c.Control))
            b->setText(text);
        else if (auto *l = qobject_cast<QLabel *>(c.Control))
            l->setText(text);
    }
}

void TfrmConfig::FormCreate()
{
    ApplyLanguageFont(this);
    PageControl1->setCurrentIndex(0);
    ApplyTexts();
    ReadVolumes();

    lblVersion->setText(QStringLiteral("Version: ") + GetFileVersionText());
    btnUpdate->setEnabled(UpdateAvailable);
    lblUpdate->setText(LangText("Config", UpdateAvailable ? 328 : 329));

    chkToolPosClick();
    // Row 0 is key 356 and row 3 key 359; the video positions below run from 366 in the same way.
    // These items are not in captions_, so a later ApplyTexts leaves them as they are.
    for (int key = 356; key <= 359; ++key)
        cbContentsType->addItem(LangText("Config", key));
    for (int key = 366; key <= 369; ++key)
        cbVideoPos->addItem(LangText("Config", key));
    // Board is null when no board exists, so it is tested first. The recording folder cannot be
    // typed over while a screen recording runs.
    if (Board && Board->RecState() == rcScreenRecording)
        edtRecFolder->setEnabled(false);
    rbDefaultServerClick();
    // Row n is entry n of ColorNames, and that number is what cbNoteColorDrawItem receives. Adding
    // the first name also makes row 0 current.
    for (const char *name : ColorNames)
        cbNoteColor->addItem(QString::fromUtf8(name));

    LoadPngResource(img1, QStringLiteral("about"));
    // img1 was laid out 85 pixels high. A picture of another height moves the two labels by the
    // difference: 100 pixels put lblVersion at y 115 instead of 100. A missing picture counts as
    // 85, so nothing moves.
    const int shown = img1->pixmap().isNull() ? 85 : img1->pixmap().height();
    if (shown != 85)
        for (QLabel *l : {lblVersion, Label1})
            l->move(l->x(), l->y() + shown - 85);
}

// osk.exe is the on-screen keyboard, which must not stay up once the dialog has ended.
void TfrmConfig::FormClose() { KillProcess(QStringLiteral("osk.exe")); }

void TfrmConfig::ModalEnded() { FormClose(); }

// Ends with 2 without writing any setting.
void TfrmConfig::btnCancelClick() { EndModal(2); }

bool TfrmConfig::eventFilter(QObject *watched, QEvent *e)
{
    // Any mouse button counts. The event still goes on to the base class afterwards.
    if (watched == Label1 && e->type() == QEvent::MouseButtonRelease)
        Label1Click();
    return TForm::eventFilter(watched, e);
}
