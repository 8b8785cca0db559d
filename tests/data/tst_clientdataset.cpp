// ClientDataSet with its provider, model and data source: packets, filter forms,
// sort, locate, bookmarks, edit/post with Required fields.
#include "datafixture.h"

#include "common/formatsettings.h"
#include "data/clientdataset.h"
#include "data/datasetmodel.h"
#include "data/datasetprovider.h"
#include "data/datasource.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

class TestClientDataSet : public QObject
{
    Q_OBJECT
    DataFixture *m_fx = nullptr;
    // Created once in initTestCase from the fixture and reset in cleanupTestCase before the
    // fixture is deleted, so every test function shares the same item table and any rows a test
    // adds or edits.
    std::unique_ptr<Connection> m_conn;
    std::unique_ptr<Query> m_query;
    std::unique_ptr<DataSetProvider> m_provider;
    // Replaced in init before every test function, so packet size, filter, index names and field
    // settings from one test start over in the next.
    std::unique_ptr<ClientDataSet> m_cds;

    // Walks from the first record to eof and collects each record's text for the field, leaving
    // the cursor at eof. Because moving the cursor pulls further packets, one call fetches every
    // row. Under a filter it returns only the records that pass.
    QStringList column(const QString &name)
    {
        QStringList out;
        for (m_cds->first(); !m_cds->eof(); m_cds->next())
            out << m_cds->fieldByName(name)->asString();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_fx = new DataFixture;
        m_conn = m_fx->connection();
        // The NOT NULL on codigo is what makes that field Required, and NUMBER(6,0) is what gives
        // it an integer type.
        EXEC_OK(m_conn.get(), u"create table main.item (codigo NUMBER(6,0) NOT NULL, "
                              u"nome VARCHAR2(30), preco NUMBER(10,2), data DATE)"_s);
        // Rows 2 and 3 share preco 12, row 3 has no date, row 4 has no nome, and the doubled
        // apostrophe stores O'Neil. The filter, sort and locate expectations below depend on these
        // values.
        EXEC_OK(m_conn.get(), u"insert into item values (1, 'Alcatra', 30.5, '2024-03-01 00:00:00');"
                              u"insert into item values (2, 'Bife', 12, '2024-03-02 10:15:00');"
                              u"insert into item values (3, 'Costela', 12, NULL);"
                              u"insert into item values (4, NULL, 8.25, '2024-03-04 00:00:00');"
                              u"insert into item values (5, 'O''Neil', 99.99, '2024-03-05 00:00:00')"_s);
        // Brazilian settings give a decimal comma and day/month/year dates, so 30.5 reads as
        // "30,50" and 2024-03-02 10:15 reads as "02/03/2024 10:15:00".
        FormatSettings::current() = FormatSettings::brazilian();
    }
    void init()
    {
        m_query = std::make_unique<Query>(m_conn.get());
        // Ordering by codigo sets the base record order 1 to 5 that applies whenever no index
        // field names are set.
        m_query->setSql(u"select * from item order by codigo"_s);
        m_provider = std::make_unique<DataSetProvider>(m_query.get());
        m_cds = std::make_unique<ClientDataSet>();
        m_cds->setProvider(m_provider.get());
    }
    void cleanupTestCase()
    {
        // Released in dependency order: data set, then provider, then query, then connection, with
        // the fixture last.
        m_cds.reset();
        m_provider.reset();
        m_query.reset();
        m_conn.reset();
        delete m_fx;
    }

    void fetchesInPacketsAsTheCursorMoves()
    {
        // With packets of two rows, open fetches only rows 1 and 2, and more rows remain.
        m_cds->setPacketRecords(2);
        m_cds->open();
        QCOMPARE(m_cds->recordCount(), 2);
        QVERIFY(m_cds->hasMoreRows());
        // Walking to eof pulls the remaining packets of 2 and 1 rows, so all five codes come out
        // once and in order.
        QCOMPARE(column(u"CODIGO"_s), QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
        QCOMPARE(m_cds->recordCount(), 5);
        QVERIFY(!m_cds->hasMoreRows());
        // Once the last packet is fetched, the underlying query is no longer active.
        QVERIFY(!m_query->isActive());
    }

    void packetsUnderFilterAndSortShowEveryRecordOnce()
    {
        m_cds->setPacketRecords(2);
        // Only row 5 passes, and it is not in the first packet, yet open ends up positioned on it
        // with a record count of 1. The data set therefore keeps fetching past packets that hold
        // no visible record.
        m_cds->setFilter(u"CODIGO >= 5"_s);
        m_cds->setFiltered(true);
        m_cds->open();
        QCOMPARE(m_cds->recordCount(), 1);
        QCOMPARE(m_cds->fieldByName(u"CODIGO"_s)->value().toInt(), 5);
        m_cds->close();
        m_cds->setFiltered(false);
        // Sorting by PRECO while rows still arrive in packets must cover all five rows: 8,25 (4),
        // 12 (2), 12 (3), 30,50 (1), 99,99 (5).
        m_cds->setIndexFieldNames(u"PRECO"_s);
        m_cds->open();
        QStringList codes = column(u"CODIGO"_s);
        QCOMPARE(codes.size(), 5);
        // Sorting a copy of the codes checks that none are lost or repeated, whatever order they
        // came in.
        codes.sort();
        QCOMPARE(codes, QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
        // The earlier call left the cursor at eof; column starts again from first, so this call
        // checks the order itself.
        QCOMPARE(column(u"CODIGO"_s), QStringList({u"4"_s, u"2"_s, u"3"_s, u"1"_s, u"5"_s}));
    }

    void fieldsCarryTypesFlagsAndRequired()
    {
        m_cds->open();
        // Field lookup ignores case: the lowercase name finds the CODIGO column.
        const Field *codigo = m_cds->fieldByName(u"codigo"_s);
        QCOMPARE(codigo->type(), QMetaType::fromType<qint32>());
        QVERIFY(codigo->required());
        QVERIFY(!m_cds->fieldByName(u"NOME"_s)->required());
        QCOMPARE(codigo->providerFlags(), ProviderFlags(pfInUpdate) | pfInWhere);
        // The stored 30.5 is shown with the column's two places and a decimal comma.
        QCOMPARE(m_cds->fieldByName(u"PRECO"_s)->asString(), u"30,50"_s);
        // findField returns nullptr for an unknown name, while fieldByName throws a ModuleError
        // that quotes the name.
        QCOMPARE(m_cds->findField(u"nope"_s), nullptr);
        try {
            m_cds->fieldByName(u"nope"_s);
            QFAIL("unknown field accepted");
        } catch (const ModuleError &e) {
            QCOMPARE(e.message(), u"Campo 'nope' não encontrado"_s);
        }
        // Settings made on fields survive a reopen.
        m_cds->fieldByName(u"NOME"_s)->setDisplayName(u"Nome"_s);
        // The display name and provider flags set here must still be there after close and open.
        m_cds->fieldByName(u"NOME"_s)->setProviderFlags(pfHidden);
        m_cds->close();
        m_cds->open();
        QCOMPARE(m_cds->fieldByName(u"NOME"_s)->displayName(), u"Nome"_s);
        QCOMPARE(m_cds->fieldByName(u"NOME"_s)->providerFlags(), ProviderFlags(pfHidden));
    }

    // Each row pairs a filter text with the codes that pass, joined by commas in base order; an
    // empty string means no row passes.
    void filterForms_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("codes");
        QTest::addRow("number equals") << u"CODIGO = 3"_s << u"3"_s;
        // The text '12' is compared as a number: 12, 12, 30,5 and 99,99 pass, and 8,25 does not.
        QTest::addRow("number against text") << u"preco >= '12'"_s << u"1,2,3,5"_s;
        // 12,5 is read with the Brazilian decimal comma, so 12, 12 and 8,25 pass.
        QTest::addRow("decimal comma") << u"PRECO < 12,5"_s << u"2,3,4"_s;
        // Row 4's null nome fails the comparison instead of counting as different from 'Bife'.
        QTest::addRow("text not equal skips null") << u"NOME <> 'Bife'"_s << u"1,3,5"_s;
        // 'Alcatra' sorts before 'B'. 'Bife', 'Costela' and O'Neil sort after it, and the null
        // name is skipped.
        QTest::addRow("text order") << u"nome > 'B'"_s << u"2,3,5"_s;
        QTest::addRow("like prefix") << u"NOME LIKE 'C%'"_s << u"3"_s;
        QTest::addRow("like is case-sensitive") << u"NOME LIKE 'c%'"_s << QString();
        // A field name may be written in brackets, and _ matches exactly one character, here the B
        // before the i in Bife.
        QTest::addRow("like underscore") << u"[NOME] LIKE '_i%'"_s << u"2"_s;
        QTest::addRow("doubled apostrophe") << u"NOME = 'O''Neil'"_s << u"5"_s;
        // LIKE on a number matches its formatted text. Only "30,50" contains ",5"; "8,25" does
        // not.
        QTest::addRow("like on a number") << u"PRECO LIKE '%,5%'"_s << u"1"_s;
        QTest::addRow("like contains") << u"NOME LIKE '%e%'"_s << u"2,3,5"_s;
        QTest::addRow("like contains is case-sensitive") << u"NOME LIKE '%A%'"_s << u"1"_s;
        QTest::addRow("like suffix") << u"NOME LIKE '%a'"_s << u"1,3"_s;
        QTest::addRow("like without wildcards") << u"NOME LIKE 'Bife'"_s << u"2"_s;
        QTest::addRow("like percent alone skips null") << u"NOME LIKE '%'"_s << u"1,2,3,5"_s;
        QTest::addRow("like two percents") << u"NOME LIKE '%%'"_s << u"1,2,3,5"_s;
        // Only Costela has an e, one character and an a in a row ("ela").
        QTest::addRow("like contains with underscore") << u"NOME LIKE '%e_a%'"_s << u"3"_s;
        QTest::addRow("like inner percent") << u"NOME LIKE 'C%a'"_s << u"3"_s;
        // The literal is read day first, as 2 March 2024. Row 1 (1 March) fails, row 3's null date
        // is skipped, and rows 2, 4 and 5 pass.
        QTest::addRow("date") << u"DATA >= '02/03/2024'"_s << u"2,4,5"_s;
        // Places beyond what a decimal holds round exactly instead of wrapping.
        QTest::addRow("166 places") << u"PRECO > 0,"_s + QString(165, u'0') + u"1"_s << u"1,2,3,4,5"_s;
        // No code equals this literal, so the empty string expects no rows.
        QTest::addRow("integer rounds to 0") << u"CODIGO = 0,"_s + QString(165, u'0') + u"1"_s << QString();
        // Rounding off the excess nines carries up, so 8,24999… becomes 8,25 and row 4 (8,25)
        // passes alongside the others.
        QTest::addRow("rounds to the next cent") << u"PRECO >= 8,24"_s + QString(60, u'9') << u"1,2,3,4,5"_s;
    }
    // The filter is set and switched on after open, so it applies to rows already fetched.
    void filterForms()
    {
        QFETCH(QString, filter);
        QFETCH(QString, codes);
        m_cds->open();
        m_cds->setFilter(filter);
        m_cds->setFiltered(true);
        QCOMPARE(column(u"CODIGO"_s).join(QLatin1Char(',')), codes);
    }

    void invalidFilterLeavesRowsUnfiltered_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addRow("text for a number") << u"CODIGO = abc"_s;
        QTest::addRow("unknown field") << u"NOPE = 1"_s;
        QTest::addRow("unknown operator") << u"CODIGO ~ 1"_s;
        QTest::addRow("open literal") << u"NOME = 'Bife"_s;
        // One followed by 38 zeros has 39 digits, one more than a Decimal accepts.
        QTest::addRow("39 digits") << u"PRECO = 1"_s + QString(38, u'0');
    }
    void invalidFilterLeavesRowsUnfiltered()
    {
        QFETCH(QString, filter);
        m_cds->open();
        m_cds->setFilter(filter);
        // Switching filtering on fails, it stays off, and all five rows remain visible.
        QVERIFY_THROWS_EXCEPTION(ModuleError, m_cds->setFiltered(true));
        QVERIFY(!m_cds->filtered());
        QCOMPARE(m_cds->recordCount(), 5);
        // While filtering, a bad expression keeps the previous one in force.
        m_cds->setFilter(u"CODIGO = 2"_s);
        m_cds->setFiltered(true);
        // While filtering is on, setFilter checks the new text at once and throws. CODIGO = 2
        // stays in force with its single row.
        QVERIFY_THROWS_EXCEPTION(ModuleError, m_cds->setFilter(filter));
        QCOMPARE(m_cds->recordCount(), 1);
    }

    void sortsLocatesAndKeepsBookmarks()
    {
        m_cds->open();
        // Index field names are separated by semicolons and matched regardless of case. The tie at
        // preco 12 is broken by nome: Bife (2) before Costela (3).
        m_cds->setIndexFieldNames(u"PRECO;nome"_s);
        QCOMPARE(column(u"CODIGO"_s), QStringList({u"4"_s, u"2"_s, u"3"_s, u"1"_s, u"5"_s}));
        m_cds->setIndexFieldNames(u"NOME"_s);
        // Sorting by NOME puts row 4's null name first, then the names in alphabetical order.
        QCOMPARE(column(u"CODIGO"_s), QStringList({u"4"_s, u"1"_s, u"2"_s, u"3"_s, u"5"_s}));

        QVERIFY(m_cds->locate(u"nome"_s, u"Costela"_s));
        QCOMPARE(m_cds->fieldByName(u"CODIGO"_s)->value().toInt(), 3);
        // The bookmark is taken on code 3 and must outlast the index changes below.
        const qsizetype mark = m_cds->bookmark();
        // A failed locate leaves the cursor where it was.
        QVERIFY(!m_cds->locate(u"NOME"_s, u"Cupim"_s));
        QCOMPARE(m_cds->fieldByName(u"CODIGO"_s)->value().toInt(), 3);
        // With the third argument set, locate succeeds for a name that is absent. It lands on
        // O'Neil (code 5), which follows 'Cupim' in the NOME order.
        QVERIFY(m_cds->locate(u"NOME"_s, u"Cupim"_s, true));
        QCOMPARE(m_cds->fieldByName(u"CODIGO"_s)->value().toInt(), 5);
        // The value is given as Brazilian text, and recNo counts from 1. Under the NOME index,
        // code 4 (8,25) is first.
        QVERIFY(m_cds->locate(u"PRECO"_s, u"8,25"_s));
        QCOMPARE(m_cds->recNo(), 1);

        // An empty index name restores base order. The bookmark still finds code 3, now at
        // position 3.
        m_cds->setIndexFieldNames(QString());
        QVERIFY(m_cds->gotoBookmark(mark));
        QCOMPARE(m_cds->fieldByName(u"CODIGO"_s)->value().toInt(), 3);
        QCOMPARE(m_cds->recNo(), 3);
        QVERIFY_THROWS_EXCEPTION(ModuleError, m_cds->setIndexFieldNames(u"NOPE"_s));
    }

    void editPostAndCancel()
    {
        m_cds->open();
        m_cds->setRecNo(2);
        Field *nome = m_cds->fieldByName(u"NOME"_s);
        // In Browse state a field rejects a new value; edit must be called first.
        QVERIFY_THROWS_EXCEPTION(ModuleError, nome->setValue(u"X"_s));
        m_cds->edit();
        QCOMPARE(m_cds->state(), DataSetState::Edit);
        nome->setValue(u"Maminha"_s);
        // setAsString parses the Brazilian text, and the stored value is the Decimal 13.4, not a
        // double.
        m_cds->fieldByName(u"PRECO"_s)->setAsString(u"13,40"_s);
        m_cds->post();
        QCOMPARE(m_cds->state(), DataSetState::Browse);
        QCOMPARE(nome->asString(), u"Maminha"_s);
        QCOMPARE(m_cds->fieldByName(u"PRECO"_s)->value(), QVariant::fromValue(Decimal::parse(u"13.4")));

        m_cds->edit();
        nome->setValue(u"Cupim"_s);
        // Cancel throws away the unposted name and restores the posted one.
        m_cds->cancel();
        QCOMPARE(nome->asString(), u"Maminha"_s);

        m_cds->edit();
        // "1,5" is not accepted for the integer field CODIGO.
        QVERIFY_THROWS_EXCEPTION(ModuleError, m_cds->fieldByName(u"CODIGO"_s)->setAsString(u"1,5"_s));
        // A null value is accepted while editing; the Required check only runs at post.
        m_cds->fieldByName(u"CODIGO"_s)->setValue(QVariant());
        try {
            m_cds->post();
            QFAIL("posted without a required value");
        } catch (const ModuleError &e) {
            QCOMPARE(e.message(), u"O campo 'codigo' precisa de um valor"_s);
        }
        // A failed post keeps the record in Edit so it can still be corrected or cancelled.
        QCOMPARE(m_cds->state(), DataSetState::Edit);
        m_cds->cancel();

        // append starts an Insert. Post fails until the Required CODIGO has a value, and
        // afterwards the cursor is on the new sixth record.
        m_cds->append();
        QCOMPARE(m_cds->state(), DataSetState::Insert);
        QVERIFY_THROWS_EXCEPTION(ModuleError, m_cds->post());
        m_cds->fieldByName(u"CODIGO"_s)->setAsString(u"6"_s);
        m_cds->post();
        QCOMPARE(m_cds->recordCount(), 6);
        QCOMPARE(m_cds->fieldByName(u"CODIGO"_s)->value().toInt(), 6);
    }

    void editingAFilteredColumnRefilters()
    {
        m_cds->open();
        // Rows 2 and 3 pass, with the cursor on code 2. Posting a price of 1 makes code 2 fail the
        // filter, so only code 3 remains and the cursor moves to it.
        m_cds->setFilter(u"PRECO = 12"_s);
        m_cds->setFiltered(true);
        QCOMPARE(m_cds->recordCount(), 2);
        m_cds->edit();
        m_cds->fieldByName(u"PRECO"_s)->setValue(1);
        m_cds->post();
        QCOMPARE(m_cds->recordCount(), 1);
        QCOMPARE(m_cds->fieldByName(u"CODIGO"_s)->value().toInt(), 3);
    }

    void modelShowsRowsAndFetchesPackets()
    {
        m_cds->setPacketRecords(2);
        m_cds->open();
        m_cds->fieldByName(u"PRECO"_s)->setDisplayName(u"Preço"_s);
        DataSetModel model;
        model.setDataSet(m_cds.get());
        // The model counts only the two fetched rows and shows all four columns. The header takes
        // the field's display name, and cells show each field's formatted text.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), u"Preço"_s);
        QCOMPARE(model.data(model.index(0, 2)).toString(), u"30,50"_s);
        QCOMPARE(model.data(model.index(1, 3)).toString(), u"02/03/2024 10:15:00"_s);
        QVERIFY(model.canFetchMore({}));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // fetchMore pulls one more packet of two rows and signals it as a single insertion,
        // growing the model from 2 to 4 rows.
        model.fetchMore({});
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model.rowCount(), 4);
        // Filtering the data set reaches the model. Of the four fetched codes, 2, 3 and 4 pass,
        // and code 5 is not fetched by this.
        m_cds->setFilter(u"CODIGO > 1"_s);
        m_cds->setFiltered(true);
        QCOMPARE(model.rowCount(), 3);
    }

    void dataSourceEditsThroughFieldText()
    {
        m_cds->open();
        DataSource ds;
        // The data source reads and writes fields by name as text, and it reports the data set's
        // state and record changes as signals.
        ds.setDataSet(m_cds.get());
        QSignalSpy state(&ds, &DataSource::stateChanged);
        QSignalSpy record(&ds, &DataSource::recordChanged);
        QCOMPARE(ds.fieldText(u"nome"_s), u"Alcatra"_s);
        // Writing field text from Browse puts the data set into Edit, which emits stateChanged
        // once.
        ds.setFieldText(u"PRECO"_s, u"31,25"_s);
        QCOMPARE(ds.state(), DataSetState::Edit);
        QCOMPARE(state.size(), 1);
        // 31/02/2024 is not a valid date, so the text is refused.
        QVERIFY_THROWS_EXCEPTION(ModuleError, ds.setFieldText(u"DATA"_s, u"31/02/2024"_s));
        // Moving to the next record leaves Edit for Browse with the edit kept: back on the first
        // record the price reads 31,25.
        m_cds->next();
        QCOMPARE(ds.state(), DataSetState::Browse);
        QCOMPARE(record.size(), 1);
        m_cds->first();
        QCOMPARE(ds.fieldText(u"PRECO"_s), u"31,25"_s);
    }
};

QTEST_MAIN(TestClientDataSet)
#include "tst_clientdataset.moc"
