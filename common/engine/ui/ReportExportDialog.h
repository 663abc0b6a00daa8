#pragma once
// The engine's export dialog: file name (with a browse button), format,
// pages, PNG resolution and whether to open the file afterwards. It starts
// from the settings Report::Export was given and hands back what the user
// chose.

#include "common/engine/ReportExport.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace engine {

class ReportExportDialog : public QDialog {
public:
    ReportExportDialog(const ExportSettings& settings, QWidget* parent = nullptr);

    // The settings with the user's choices.
    ExportSettings settings() const;

    // Checks the name and asks before replacing files; stays open on No.
    void accept() override;

    // The widgets, for tests.
    QLineEdit* fileEdit() const { return m_file; }
    QComboBox* formatBox() const { return m_format; }
    QSpinBox* pageSpin() const { return m_page; }
    QSpinBox* resolutionSpin() const { return m_resolution; }
    QCheckBox* openAfterBox() const { return m_openAfter; }
    QButtonGroup* rangeGroup() const { return m_range; }

private:
    void browse();
    void formatChanged();
    void updateStates();

    ExportSettings m_settings;
    QLineEdit* m_file;
    QComboBox* m_format;
    QButtonGroup* m_range;
    QSpinBox* m_page;
    QSpinBox* m_resolution;
    QCheckBox* m_openAfter;
};

} // namespace engine
