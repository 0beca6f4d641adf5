#include "canvas/canvas.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QVBoxLayout>

#include "foundation/tablet_pen.h"
#include "foundation/texts.h"
#include "toolwindows/float_color.h"
#include "toolwindows/float_figure.h"
#include "toolwindows/float_main.h"
#include "toolwindows/window_utils.h"

TfrmCanvas *frmCanvas = nullptr;

TBoardPaintBox::TBoardPaintBox(TfrmCanvas *canvas, QWidget *parent) : QWidget(parent), canvas_(canvas)
{
    setObjectName(QStringLiteral("pb"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TBoardPaintBox::paintEvent(QPaintEvent *e)
{
    if (canvas_->MemBMP.isNull())
        return;
    QPainter p(this);
    p.drawImage(e->rect(), canvas_->MemBMP, e->rect());
}

TfrmCanvas::TfrmCanvas() : TForm(QStringLiteral("TfrmCanvas"), nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    frmCanvas = this;
    BuildComponents();
    RegisterMessageHandlers();
    FormCreate();
}

TfrmCanvas::~TfrmCanvas()
{
    if (frmCanvas == this)
        frmCanvas = nullptr;
}

void TfrmCanvas::BuildComponents()
{
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pb = new TBoardPaintBox(this, nullptr);
    ScrollBox1->setWidget(pb);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox1);

    auto timer = [this](const char *name, int ms) {
        auto *t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(ms);
        return t;
    };
    tmrBtn = timer("tmrBtn", 300);
    tmrRec = timer("tmrRec", 1000);
    tmrGesture = timer("tmrGesture", 1000);
    tmrGesture2 = timer("tmrGesture2", 1000);
    tmrRect = timer("tmrRect", 1000);

    BuildMenus();
    BuildToolBars();
}

void TfrmCanvas::BuildMenus()
{
    auto item = [](QMenu *m, const char *name) {
        QAction *a = m->addAction(QString::fromLatin1(name));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto sub = [](QMenu *parent, QMenu *&s, const char *name) {
        s = parent->addMenu(QString::fromLatin1(name));
        s->setObjectName(QString::fromLatin1(name));
        s->menuAction()->setObjectName(QString::fromLatin1(name));
        return s->menuAction();
    };

    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    mnuNew = item(pm1, "mnuNew");
    mnuOpen = item(pm1, "mnuOpen");
    mnuSave = item(pm1, "mnuSave");
    mnuSaveas = item(pm1, "mnuSaveas");
    pm1->addSeparator();
    mnuSaveNote = item(pm1, "mnuSaveNote");
    mnuPrintNote = item(pm1, "mnuPrintNote");
    pm1->addSeparator();
    QMenu *tools, *position, *multi, *language;
    mnuTools = sub(pm1, tools, "mnuTools");
    mnuVk = item(tools, "mnuVk");
    mnuSpotlight = item(tools, "mnuSpotlight");
    mnuWarpScreen = item(tools, "mnuWarpScreen");
    mnuPosition = sub(pm1, position, "mnuPosition");
    mnuLeft = item(position, "mnuLeft");
    mnuRight = item(position, "mnuRight");
    mnuTop = item(position, "mnuTop");
    mnuBottom = item(position, "mnuBottom");
    position->addSeparator();
    mnuFloating = item(position, "mnuFloating");
    mnuLeft->setData(int(fpLeft));
    mnuRight->setData(int(fpRight));
    mnuTop->setData(int(fpTop));
    mnuBottom->setData(int(fpBottom));
    mnuFloating->setData(int(fpFloating));
    mnuSwapMode = item(pm1, "mnuSwapMode");
    mnuMultiUser = sub(pm1, multi, "mnuMultiUser");
    mnuMultiUser2 = item(multi, "mnuMultiUser2");
    mnuMultiUser3 = item(multi, "mnuMultiUser3");
    mnuMultiUser4 = item(multi, "mnuMultiUser4");
    mnuMultiUser2->setData(2);
    mnuMultiUser3->setData(3);
    mnuMultiUser4->setData(4);
    mnuGesture = item(pm1, "mnuGesture");
    mnuGesture->setCheckable(true);
    N8 = pm1->addSeparator();
    N8->setObjectName(QStringLiteral("N8"));
    N8->setVisible(false);
    mnuSendFile = item(pm1, "mnuSendFile");
    mnuSendFile->setVisible(false);
    pm1->addSeparator();
    mnuConfig = item(pm1, "mnuConfig");
    mnuLanguage = sub(pm1, language, "mnuLanguage");
    LanguageItems = AddLanguageItems(language);
    for (QAction *a : LanguageItems)
        connect(a, &QAction::triggered, this, [this, a] { mnuKORClick(a); });
    pm1->addSeparator();
    mnuClose = item(pm1, "mnuClose");
    connect(mnuClose, &QAction::triggered, this, [this] { close(); });

    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    mnuCut = item(mnuPopup, "mnuCut");
    mnuCopy = item(mnuPopup, "mnuCopy");
    mnuPaste = item(mnuPopup, "mnuPaste");
    mnuPopup->addSeparator();
    mnuDelete = item(mnuPopup, "mnuDelete");
    mnuPopup->addSeparator();
    mnuSelectAll = item(mnuPopup, "mnuSelectAll");
    mnuPopup->addSeparator()->setVisible(false);
    mnuBtF = item(mnuPopup, "mnuBtF");
    mnuBF = item(mnuPopup, "mnuBF");
    mnuSB = item(mnuPopup, "mnuSB");
    mnuStB = item(mnuPopup, "mnuStB");
    mnuPopup->addSeparator();
    mnuGroup = item(mnuPopup, "mnuGroup");
    mnuUngroup = item(mnuPopup, "mnuUngroup");
    mnuPopup->addSeparator();
    mnuReset = item(mnuPopup, "mnuReset");
}

// --- properties ---

void TfrmCanvas::SetEventKind(TEventKind k)
{
    FEventKind = k;
}

void TfrmCanvas::SetCurrNote(int n)
{
    FCurrNote = n;
}

void TfrmCanvas::SetClassState(TClassState s)
{
    FClassState = s;
}

void TfrmCanvas::SetRecState(TRecState s)
{
    FRecState = s;
}

void TfrmCanvas::SetPenColor(uint32_t c)
{
    FPenColor = c;
    if (frmFloatColor)
        for (int i = 0; i < 16; ++i)
            frmFloatColor->ColorButton(i)->SetDown(false);
    for (int i = 0; i < 16; ++i) {
        if (PenColorTable[size_t(i)] != c)
            continue;
        const auto pic = [i](int row) { return QString::fromLatin1(PenColorImages.At(row, i)); };
        SetButtonImages(btnColor, pic(0), pic(4), pic(2), pic(1));
        SetButtonImages(btnColorLR, pic(0), pic(4), pic(2), pic(1));
        if (frmFloatColor)
            frmFloatColor->ColorButton(i)->SetDown(true);
        Info.PenColor = i;
        btnColor->Tag = i + 1;
        btnColorLR->Tag = Info.PenColor + 1;
        break;
    }
    RefreshButtonHints();
    if (frmFloatMain)
        frmFloatMain->LoadHint();
}

void TfrmCanvas::SetPenTrans(TPenTransparency t)
{
    FPenTrans = t;
    const QString normal = t == ptLight ? QStringLiteral("Trans_down") : QStringLiteral("Trans");
    SetButtonImages(btnPenTrans, normal, QStringLiteral("trans_over"), QStringLiteral("Trans_Dis"),
                    QStringLiteral("Trans_down"));
    SetButtonImages(btnPenTransLR, normal, QStringLiteral("trans_over"), QStringLiteral("Trans_Dis"),
                    QStringLiteral("Trans_down"));
    if (frmFloatFigure) {
        frmFloatFigure->btnPenTrans->SetDown(t == ptLight);
        frmFloatFigure->btnPenTrans->update();
    }
}

void TfrmCanvas::SetBGScale(float s)
{
    FBGScale = s;
    bool showH = false, showV = false;
    if (!MemBMP.isNull()) {
        if (s != 1.0f)
            showH = showV = true;
        else
            showV = BoardScreenRect().height() != MemBMP.height();
    }
    ScrollBox1->setHorizontalScrollBarPolicy(showH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    ScrollBox1->setVerticalScrollBarPolicy(showV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// --- events ---

void TfrmCanvas::showEvent(QShowEvent *e)
{
    TForm::showEvent(e);
    FormShow();
}

void TfrmCanvas::closeEvent(QCloseEvent *e)
{
    if (closing_) {
        e->accept();
        return;
    }
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    closing_ = true;
    e->accept();
    FormClose();
}
