/*
 * Decides which source a chosen path becomes. A path under a DVD root has its disc info read, and
 * its titles are offered in a list with the main title preselected. The chosen number is then
 * turned into a source name plus chapter start times. Otherwise, a VOB that lies in a readable
 * title set leads to the longest title of that set and a yes/no question. Every other case,
 * including a No, falls back to the path itself with no chapters. A failed read of a DVD root, or
 * a title that cannot be opened, is reported in a warning box and yields nothing.
 */
#include "app/gui/dvd_choice.h"

#include "app/gui/application.h"

#include "controls/modal.h"
#include "platform/dvd/dvd_info.h"
#include "platform/dvd/dvd_source.h"
#include "platform/dvd/title_input.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

void TellProblem(QWidget* parent, const std::string& text) {
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kApplicationTitle),
                    QString::fromStdString(text), QMessageBox::Ok, parent);
    ExecModal(box);
}

// The list of the disc's titles, the main film selected; the chosen title's number.
std::optional<int> AskTitle(QWidget* parent, const std::string& root, const dvd::DiscInfo& disc) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("DvdTitleDialog"));
    dialog.setWindowTitle(QString::fromUtf8(user_text::DvdChooseTitleCaption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* prompt = new QLabel(QString::fromStdString(
        FormatText(user_text::DvdChooseTitlePrompt,
                   QFileInfo(QString::fromStdString(root)).fileName().toStdString().c_str())));
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("DvdTitleList"));
    for (const dvd::TitleInfo& title : disc.titles) {
        auto* item = new QListWidgetItem(QString::fromStdString(dvd::TitleSummary(title)), list);
        // The title's number travels in the item's user data, so the answer does not depend on the
        // list's order.
        item->setData(Qt::UserRole, title.number);
        // When no title's number equals mainTitle, no item starts selected. An OK with nothing
        // current then returns nothing.
        if (title.number == disc.mainTitle) {
            list->setCurrentItem(item);
        }
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    dialog.resize(480, 260);
    if (ExecModal(dialog) != QDialog::Accepted || list->currentItem() == nullptr) {
        return std::nullopt;
    }
    return list->currentItem()->data(Qt::UserRole).toInt();
}

// The title's name with its chapters, or nothing when it cannot be read (told in a box).
std::optional<ChosenSource> TitleSource(QWidget* parent, const std::string& root,
                                        const dvd::TitleInfo& title) {
    const dvd::TitleRef ref{root, title.number};
    // An empty problem text means the title can be opened. Any other text is shown to the user and
    // ends the choice.
    if (const std::string problem = dvd::TitleProblem(ref); !problem.empty()) {
        TellProblem(parent, problem);
        return std::nullopt;
    }
    ChosenSource chosen{dvd::TitleSourceName(ref), {}};
    for (const dvd::Chapter& chapter : title.chapters) {
        // Only each chapter's start time is kept, in the order the disc lists the chapters.
        chosen.chapterStarts.push_back(chapter.start);
    }
    return chosen;
}

std::string Clock(double seconds) {
    // The value is rounded to whole seconds and then split into hours, minutes and seconds. For
    // example, 3725.6 rounds to 3726, which is shown as "1:02:06".
    const long s = std::lround(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

} // namespace

std::optional<ChosenSource> ChooseSource(QWidget* parent, const std::string& path) {
    dvd::DiscInfo disc;
    std::string error;
    if (const auto root = dvd::FindDvdRoot(path)) {
        if (result::Failed(dvd::ReadDiscInfo(*root, disc, error))) {
            TellProblem(parent, error);
            return std::nullopt;
        }
        const auto number = AskTitle(parent, *root, disc);
        if (!number) {
            return std::nullopt;
        }
        // The number comes from an item built from this same disc.titles, so it names one of its
        // titles.
        const auto title =
            std::find_if(disc.titles.begin(), disc.titles.end(),
                         [&](const dvd::TitleInfo& t) { return t.number == *number; });
        return TitleSource(parent, *root, *title);
    }
    const auto place = dvd::TitleSetOfVob(path);
    // A VOB that belongs to no title set, or whose disc cannot be read, opens as the file itself
    // with no message.
    if (!place || result::Failed(dvd::ReadDiscInfo(place->root, disc, error))) {
        return ChosenSource{path, {}};
    }
    // The longest title of the VOB's title set is the one it most likely belongs to.
    const dvd::TitleInfo* whole = nullptr;
    for (const dvd::TitleInfo& title : disc.titles) {
        // The comparison is strictly greater, so of two titles with the same duration, the one
        // listed first is kept.
        if (title.titleSet == place->titleSet && (!whole || title.duration > whole->duration)) {
            whole = &title;
        }
    }
    // No title of the disc lies in the VOB's title set, so the VOB opens alone.
    if (whole == nullptr) {
        return ChosenSource{path, {}};
    }
    const std::string text =
        FormatText(user_text::DvdWholeTitleQuestion,
                   QFileInfo(QString::fromStdString(path)).fileName().toStdString().c_str(),
                   whole->number, Clock(whole->duration).c_str());
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kApplicationTitle),
                    QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No, parent);
    // Yes is the default button, so Enter takes the whole title. No, or closing the box, opens the
    // VOB by itself.
    box.setDefaultButton(QMessageBox::Yes);
    if (ExecModal(box) != QMessageBox::Yes) {
        return ChosenSource{path, {}};
    }
    return TitleSource(parent, place->root, *whole);
}
