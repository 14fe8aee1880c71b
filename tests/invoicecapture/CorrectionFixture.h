#pragma once
// The demo stand-in with a signed-in user, the field editor's small dictionary (plus an
// attachment entry with list columns) and helpers that store the user's own invoices and
// attachments in the stand-in's model, with their pictures, and read them back as the program
// receives them.

#include "FieldEditorFixture.h"
#include "admin/SignedInFixture.h"
#include "invoicemanage/ModalDialogAnswer.h"
#include "standin/model/ServiceModel.h"
#include "support/JpegBytes.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>

namespace correctiontest {

using standin::model::Invoice;

class CorrectionFixture : public admintest::SignedInFixture {
protected:
    void SetUp() override
    {
        admintest::SignedInFixture::SetUp();
        signIn(admintest::kAdmin);
        savedTypes = theConfig.m_vecInvType;
        savedAnnexTypes = theConfig.m_vecAnnexType;
        savedSetups = theConfig.m_InvoiceSetups;
        std::vector<InvTypeInfo> types = EditorDictionary();
        for (InvTypeInfo& type : types)
            if (type.InvoiceTypeIndex == invoicekind::kAttachment)
                type.vecField = {DictField("index", "序号", 0), DictField("annexType", "附件类型"),
                                 DictField("examineState", "状态")};
        theConfig.m_vecInvType = types;
        theConfig.m_InvoiceSetups.returnVoucher = 1;
    }
    void TearDown() override
    {
        theConfig.m_vecInvType = savedTypes;
        theConfig.m_vecAnnexType = savedAnnexTypes;
        theConfig.m_InvoiceSetups = savedSetups;
        admintest::SignedInFixture::TearDown();
    }

    // Stores an invoice of the signed-in user (a purchase invoice unless fill says otherwise).
    int add(const std::function<void(Invoice&)>& fill)
    {
        Invoice invoice;
        invoice.uid = theCurrentUser.uid;
        invoice.orgId = theCurrentUser.orgId;
        invoice.purchase = true;
        invoice.invoiceType = invoicekind::kTaxiReceipt;
        invoice.collectionType = 5;
        invoice.examineState = standin::model::kCheckPassed;
        invoice.inputTime = "2026-12-01 10:00:00";
        fill(invoice);
        return server.context().model.write([&](standin::model::ModelData& data) { return data.invoices.add(invoice); });
    }
    // An attachment record of the user with a picture of that width at path.
    int addAttachment(const std::string& path, int width, int bid = 0)
    {
        // An OFD pair "a.ofd,a.jpg" is shown by its picture.
        const size_t pair = path.find(".ofd,");
        if (!path.empty()) picture(pair == std::string::npos ? path : path.substr(pair + 5), width);
        return add([&](Invoice& a) {
            a.invoiceType = invoicekind::kAttachment;
            a.annexType = 3;
            a.imgPath = path;
            a.bid = bid;
            a.purchase = bid == 0;
        });
    }
    void picture(const std::string& path, int width, int height = 100)
    {
        server.context().files.put(path, testsupport::JpegBytes(width, height), true);
    }
    void change(int invId, const std::function<void(Invoice&)>& edit)
    {
        server.context().model.write([&](standin::model::ModelData& data) { edit(*data.invoices.find(invId)); });
    }
    Invoice stored(int invId)
    {
        return server.context().model.read([&](const standin::model::ModelData& data) { return *data.invoices.find(invId); });
    }
    // The records as the program reads them.
    std::vector<InvoiceInfo> records(const std::vector<int>& ids)
    {
        QStringList text;
        for (int id : ids) text << QString::number(id);
        std::vector<InvoiceInfo> out;
        QString msg;
        EXPECT_EQ(theWebClient.GetInvoicePurById(text.join(','), &out, &msg), 0) << msg.toStdString();
        return out;
    }
    InvoiceInfo record(int id) { return records({id}).at(0); }

    // A bill of the user: its id.
    int ownBill()
    {
        return server.context().model.read([&](const standin::model::ModelData& data) {
            for (const auto* bill : data.bills.all())
                if (bill->uid == theCurrentUser.uid) return bill->bid;
            return data.bills.all().front()->bid;
        });
    }

    size_t requestsOf(const char* path) const { return server.requestsFor(path).size(); }

    testsupport::ScopedMessageResponder boxes;
    testsupport::ScopedFilePicker pickers;

private:
    std::vector<InvTypeInfo> savedTypes;
    std::vector<InvTypeInfo> savedAnnexTypes;
    InvoiceSetups savedSetups;
};

}  // namespace correctiontest
