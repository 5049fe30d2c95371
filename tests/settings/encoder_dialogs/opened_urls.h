#pragma once

// Stands in for the desktop while it lives: the addresses the program asks the desktop to open
// (QDesktopServices) are collected instead of opened.

#include <QObject>
#include <QUrl>
#include <vector>

namespace pvtest {

class OpenedUrls : public QObject {
    Q_OBJECT

public:
    OpenedUrls();
    ~OpenedUrls() override;

    const std::vector<QUrl>& Urls() const { return m_urls; }

public slots:
    void Open(const QUrl& url) { m_urls.push_back(url); }

private:
    std::vector<QUrl> m_urls;
};

} // namespace pvtest
