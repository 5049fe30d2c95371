/*
 * Builds an encoder's configuration dialog from its kind's field list, with one editor per field
 * in group boxes, and moves values between those editors and the registry. Execute loads the
 * profile, runs the dialog modally and saves only after OK. The editor type found by qobject_cast
 * picks how a value is converted each way.
 */
#include "settings/encoder_dialogs/encoder_config_dialog.h"

#include "controls/modal.h"
#include "controls/spin_edit.h"
#include "platform/encoders/encoder_profile.h"
#include "platform/registry/registry_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <map>

namespace {

// Number fields get a bounded spin edit, and Choice fields get a combo box whose index is the
// stored value; Check, and any kind not matched, fall through to a captioned check box.
QWidget* MakeEditor(const ProfileField& field, QWidget* parent) {
    switch (field.kind) {
    case ProfileField::Number: {
        auto* edit = new TCSpinEdit(parent);
        edit->SetMinValue(field.low);
        edit->SetMaxValue(field.high);
        edit->SetIncrement(field.step);
        edit->setFixedWidth(72);
        return edit;
    }
    case ProfileField::Choice: {
        auto* combo = new QComboBox(parent);
        for (const std::string& item : field.items) {
            combo->addItem(QString::fromStdString(item));
        }
        return combo;
    }
    case ProfileField::Check:
        break;
    }
    return new QCheckBox(QString::fromStdString(field.caption), parent);
}

} // namespace

TEncoderConfigDlg::TEncoderConfigDlg(QWidget* parent, EncoderKind kind, std::string keyPath)
    : TFixedDialog(parent, QSize(), QString::fromStdString(ConfigurationCaption(kind))),
      m_kind(kind), m_keyPath(std::move(keyPath)) {
    auto* columns = new QHBoxLayout;
    std::map<std::string, QFormLayout*> groups;
    QVBoxLayout* column = nullptr;
    for (const ProfileField& field : ProfileFields(kind)) {
        // operator[] inserts a null entry for a new group, so the map's size already counts this
        // group when the column test runs.
        QFormLayout*& form = groups[field.group];
        if (form == nullptr) {
            // Rate control and B-frames share the first column, the rest follow.
            if (column == nullptr || groups.size() == 3 || groups.size() == 4) {
                column = new QVBoxLayout;
                columns->addLayout(column);
            }
            auto* box = new QGroupBox(QString::fromStdString(field.group), this);
            form = new QFormLayout(box);
            column->addWidget(box);
        }
        QWidget* editor = MakeEditor(field, this);
        editor->setObjectName(QString::fromStdString(field.name));
        if (field.kind == ProfileField::Check) {
            form->addRow(editor);
        } else {
            form->addRow(QString::fromStdString(field.caption), editor);
        }
        m_editors.emplace_back(&field, editor);
    }
    // A stretch under each column keeps its group boxes at the top when the columns differ in
    // height.
    for (int i = 0; i < columns->count(); ++i) {
        if (auto* c = qobject_cast<QVBoxLayout*>(columns->itemAt(i)->layout())) {
            c->addStretch();
        }
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    TImageButton* ok = AddCaptionButton(pictures::Caption::Ok, QRect(0, 0, 96, 25), mrOk);
    ok->setObjectName("OkBtn");
    ok->SetDefault(true);
    TImageButton* cancel =
        AddCaptionButton(pictures::Caption::Cancel, QRect(0, 0, 96, 25), mrCancel);
    cancel->setObjectName("CancelBtn");
    cancel->SetCancel(true);
    buttons->addWidget(ok);
    buttons->addSpacing(12);
    buttons->addWidget(cancel);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(columns);
    outer->addSpacing(6);
    outer->addLayout(buttons);
    KeepCaptionVisible(*outer);
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

// A linear search in field order returns the first editor whose field name matches, or nullptr
// when none does.
QWidget* TEncoderConfigDlg::Editor(const std::string& valueName) const {
    for (const auto& [field, editor] : m_editors) {
        if (field->name == valueName) {
            return editor;
        }
    }
    return nullptr;
}

void TEncoderConfigDlg::LoadProfile() {
    const EncoderProfile profile(registry::RegistryStore::CurrentUser(), m_kind);
    for (const auto& [field, editor] : m_editors) {
        const std::int32_t value = profile.Int(field->name);
        if (auto* edit = qobject_cast<TCSpinEdit*>(editor)) {
            // Spin edits show the stored value divided by the field's unit, so 800000 with unit
            // 1000 shows 800.
            edit->SetValue(value / field->unit);
        } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // An out-of-range index is pulled to the nearest item: with three items, a stored 7
            // selects index 2 and a negative value selects index 0.
            combo->setCurrentIndex(std::clamp(value, 0, combo->count() - 1));
        } else if (auto* check = qobject_cast<QCheckBox*>(editor)) {
            check->setChecked(value != 0);
        }
    }
}

ResultCode TEncoderConfigDlg::SaveProfile() const {
    std::unique_ptr<registry::RegistryKey> key;
    ResultCode rc = registry::RegistryStore::CurrentUser().OpenKey(
        m_keyPath, registry::Access::FullAccess, true, key);
    // An open that reports success but gives no key still counts as Fail.
    if (result::Failed(rc) || !key) {
        return result::Failed(rc) ? rc : result::Fail;
    }
    for (const auto& [field, editor] : m_editors) {
        std::int32_t value = 0;
        if (auto* edit = qobject_cast<TCSpinEdit*>(editor)) {
            edit->SetValue(edit->Value()); // a typed value out of range comes into it
            value = edit->Value() * field->unit;
        } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            value = combo->currentIndex();
        } else if (auto* check = qobject_cast<QCheckBox*>(editor)) {
            value = check->isChecked() ? 1 : 0;
        }
        // Fields are written one at a time; the first failure returns at once, and values already
        // written stay in the registry.
        rc = key->WriteDWord(field->name, static_cast<std::uint32_t>(value));
        if (result::Failed(rc)) {
            return rc;
        }
    }
    return result::Ok;
}

ResultCode TEncoderConfigDlg::Execute() {
    LoadProfile();
    // Cancel, Esc and the close box all give something other than mrOk, so nothing is saved and
    // False is returned.
    if (ExecModal(*this) != mrOk) {
        return result::False;
    }
    return SaveProfile();
}
