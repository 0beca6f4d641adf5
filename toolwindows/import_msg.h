#pragma once
// The import help window shown before a document is picked. Modal; main thread.
#include "platform/modal_form.h"

class QCheckBox;
class QPushButton;
class QTextBrowser;

class TfrmImportMsg : public TModalForm {
    Q_OBJECT
public:
    TfrmImportMsg();

    QTextBrowser *RichEdit1 = nullptr;
    QCheckBox *chkShowMsg = nullptr;
    QPushButton *btnOk = nullptr;

    // The help file of the interface language: "HelpImport_" + code + ".html"
    // in the program data's "Import" folder, the English one when the
    // language has none.
    static QString HelpFileName(int languageId);
};
