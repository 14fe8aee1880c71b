#pragma once
// The program's tool object: machine-facing helpers (display scale, time texts, the log file,
// the on-line test, work folders, text conversions) and the code tables, input checks, number
// parsing, splitting, sorting and pickers that the screens share. One global instance,
// theCommonTool.

#include "foundation/WorkFolderHold.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <map>
#include <mutex>
#include <vector>

struct FeeTypeInfo;
struct InvoiceInfo;
struct InvoiceOrdering;

class CCommonTool {
public:
    CCommonTool() = default;
    CCommonTool(const CCommonTool&) = delete;
    CCommonTool& operator=(const CCommonTool&) = delete;

    // Written by the start-up update check and the update dialog.
    QString m_strUpdateFolder;
    QString m_strUpdateVersion;
    QString m_strUpdateSize;

    // Field and order of the member form of CompareInvoices. SortInvoicesByRules hands each
    // comparison its own field and order instead, so two threads may sort at once.
    QString m_strSortField;
    int m_nSortOrder = 1;

    // ---- display scale, time, log ----------------------------------------------------------
    double GetDpiScale() const { return m_dDpiScale; }
    // Stores the scale only when it is at least 1.0.
    void SetDpiScale(double scale);
    // "yyyy-MM-dd hh:mm:ss" of the program clock followed by three blanks (22 characters).
    QString GetTimeText() const;
    // Appends the time text and the message (no line break added) to a UTF-16LE log file that
    // starts with a byte-order mark. Entries of concurrent writers never interleave. Failure to
    // open the file drops the entry silently.
    void WriteLog(const QString& filePath, const QString& message) const;
    // The log file in the work folder.
    QString GetLogFilePath() const;

    // ---- network and folders ---------------------------------------------------------------
    bool IsNetworkConnected() const;
    // "<user data folder>/DravikInvoice_AGENT", created 0700 when missing; no trailing separator.
    QString GetAppDataWorkPath() const;
    // "<per-user private temporary folder>/DravikInvoice_AGENT/<process number>-<six letters>/":
    // this running program's own, made fresh (0700) when it first asks or after it was deleted,
    // and held while the program runs; always ends with a separator. Where none can be made, a
    // folder that does not exist, so every write into it fails.
    QString GetTempWorkPath() const;
    // Removes this program's work folder, and those no running program holds.
    void DeleteTempWorkFolder() const;
    // Deletes everything below the folder, then the folder; true when the folder is gone.
    // Symbolic links are removed, never followed.
    static bool DeleteFolderTree(const QString& folder);
    // The folder of the running executable with a trailing separator (the module name is kept
    // for callers; every module of this program lives in the executable).
    QString GetExePath(const QString& moduleName = QString()) const;
    // Path of the file in the work folder; copies the program folder's copy there first when the
    // work copy is missing. Returns the path even when that copy failed.
    QString EnsureWorkFile(const QString& fileName) const;

    // ---- text conversions ------------------------------------------------------------------
    // Narrow texts of this program are UTF-8.
    void AnsiToUnicode(const char* narrow, QString& text) const;
    // GBK bytes of the text plus a terminating zero; returns the byte count including the zero
    // (1 for an empty text). Characters GBK lacks become "?".
    int UnicodeToGbk(const QString& text, QByteArray& gbk) const;

    // ---- code and name tables, error texts ---------------------------------------------------
    QString GetCollectionTypeName(unsigned code) const;
    unsigned char GetCollectionTypeCode(QString name) const;
    // Name of the invoice type of theConfig's invoice dictionary; "未知发票" when unknown.
    QString GetInvoiceTypeName(int code) const;
    // Index of the invoice type named so (blanks ignored); 0 when unknown.
    int GetInvoiceTypeCode(QString name) const;
    QString GetErrorMessage(int code) const;

    // ---- input checks and number texts ---------------------------------------------------
    // 1 for an eleven-digit mobile number starting 13..19; else 0 and the message is set.
    int CheckMobileNumber(const QString& number, QString& message) const;
    // Only the digits and points of the text, in order.
    QString FilterNumberText(QString text) const;
    // The amount written in the text: digits and the last point count, thousands separators and
    // any other characters are skipped, a leading minus sign is kept. Empty text gives 0.
    double TextToDouble(QString text) const;
    // Whole days from one date to the other (negative when "to" is earlier).
    int GetDaySpan(const QDate& from, const QDate& to) const;
    // Pieces of the text between separators; an empty separator gives the whole text as one piece.
    std::vector<QString> SplitString(QString separator, QString text) const;

    // ---- sorting ---------------------------------------------------------------------------
    // Whether a goes before b under the given field and order (non-zero: ascending); an invoice
    // without a fee type of its own sorts by 费用类型 where these fee-type rules file it.
    static bool CompareInvoices(const InvoiceInfo& a, const InvoiceInfo& b, const QString& field, int order,
                                const std::vector<FeeTypeInfo>& feeTypes);
    // Compares with this object's m_strSortField and m_nSortOrder and the settings set's fee
    // types (GUI thread).
    bool CompareInvoices(const InvoiceInfo& a, const InvoiceInfo& b) const;
    // Sorts by every field of the ordering in ascending field-name order (the last field
    // decides), then moves the attachment records to the end in their relative order. Reads
    // nothing but its arguments, so any thread may sort with the ordering its job took.
    void SortInvoicesByRules(std::vector<InvoiceInfo>& invoices, const InvoiceOrdering& ordering);

    // ---- pickers ---------------------------------------------------------------------------
    // Save dialog for an Excel workbook proposing "<name>.<extension>"; empty when cancelled.
    QString SelectExcelFile(QString name, QString extension) const;
    // Folder dialog "选择路径"; the chosen folder with a trailing separator, empty when cancelled.
    QString SelectFolder() const;

private:
    QString SharedTempWorkPath() const;

    double m_dDpiScale = 1.0;
    mutable std::mutex m_tempWorkMutex;
    mutable WorkFolderHold m_tempWork;  // this program's temporary work folder
};

extern CCommonTool theCommonTool;
