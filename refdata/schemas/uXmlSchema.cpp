/*
 * Holds the table of schema files embedded in the program and turns its rows into TXmlSchemaFile
 * values, with the text read from Qt resources and the namespace and hash derived from it.
 * CollectSchemaSet follows references by bare file name from a main schema until every needed file
 * is gathered. BuiltInSchemaSet does this over the embedded files and caches each finished set
 * under a lock, while the repository does it over database rows. The fingerprint and the period
 * day let the repository tell when stored rows lag behind the table.
 */
#include "refdata/schemas/uXmlSchema.h"

#include "db/uLogger.h"
#include "platform/crypto/Crypto.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <mutex>

namespace {

// A row with an empty structure is auxiliary: it has no period and is reached through a
// schemaLocation, so its file name must match that reference. Periods of one structure may follow
// on, as JPK_V7M (2) ending 2026-01-31 and (3) starting 2026-02-01. They may also overlap: PIT-36
// has two rows without an end, from 2025-01-01 and 2026-01-01, and FindMain prefers the later
// start. No field may be null, since the code reads each one as text.
const std::vector<TBuiltInEntry> XmlSchemaBuiltInRows = {
    {"XSD_01", "JPK_V7M_3.xsd", "JPK_V7M", "JPK_V7M (3)", "2026-02-01", ""},
    {"XSD_02", "JPK_V7K_3.xsd", "JPK_V7K", "JPK_V7K (3)", "2026-02-01", ""},
    {"XSD_03", "JPK_V7M_2.xsd", "JPK_V7M", "JPK_V7M (2)", "2022-01-01", "2026-01-31"},
    {"XSD_04", "JPK_V7K_2.xsd", "JPK_V7K", "JPK_V7K (2)", "2022-01-01", "2026-01-31"},
    {"XSD_05", "FA_3.xsd", "FA", "FA (3)", "2026-02-01", ""},
    {"XSD_06", "InitUpload.xsd", "InitUpload", "InitUpload", "", ""},
    {"XSD_07", "StrukturyDanych_v12-0E.xsd", "", "StrukturyDanych v12", "", ""},
    {"XSD_08", "KodyKrajow_v13-0E.xsd", "", "KodyKrajow v13", "", ""},
    {"XSD_09", "KodyUrzedowSkarbowych_v8-0E.xsd", "", "KodyUrzedowSkarbowych v8", "", ""},
    {"XSD_10", "StrukturyDanych_v8-0E.xsd", "", "StrukturyDanych v8", "", ""},
    {"XSD_11", "ElementarneTypyDanych_v8-0E.xsd", "", "ElementarneTypyDanych v8", "", ""},
    {"XSD_12", "KodyKrajow_v8-0E.xsd", "", "KodyKrajow v8", "", ""},
    {"XSD_13", "KodyUrzedowSkarbowych_v7-0E.xsd", "", "KodyUrzedowSkarbowych v7", "", ""},
    {"XSD_14", "StrukturyDanych_v10-0E.xsd", "", "StrukturyDanych v10", "", ""},
    {"XSD_15", "KodyKrajow_v10-0E.xsd", "", "KodyKrajow v10", "", ""},
    {"XSD_16", "ElementarneTypyDanych_v10-0E.xsd", "", "ElementarneTypyDanych v10", "", ""},
    {"XSD_17", "kedu_5_7.xsd", "KEDU", "KEDU 5.7", "2026-04-25", ""},
    {"XSD_18", "kedu_5_6.xsd", "KEDU", "KEDU 5.6", "", "2026-04-24"},
    {"XSD_19", "xmldsig-core-schema.xsd", "", "XML Signature (W3C)", "", ""},
    {"XSD_20", "kst_2016.csv", "KST", "KŚT 2016", "", ""},
    {"XSD_21", "kst_stawki.csv", "KST_STAWKI", "Wykaz stawek amortyzacyjnych (stan 1.04.2026)", "", ""},
    {"XSD_22", "JPK_PKPIR_3.xsd", "JPK_PKPIR", "JPK_PKPIR (3)", "2026-01-01", ""},
    {"XSD_23", "JPK_EWP_4.xsd", "JPK_EWP", "JPK_EWP (4)", "2026-01-01", ""},
    {"XSD_24", "PIT-36_32.xsd", "PIT-36", "PIT-36 (32)", "2025-01-01", ""},
    {"XSD_25", "PIT-36L_21.xsd", "PIT-36L", "PIT-36L (21)", "2025-01-01", ""},
    {"XSD_26", "PIT-28_27.xsd", "PIT-28", "PIT-28 (27)", "2025-01-01", ""},
    {"XSD_27", "KodyDzialowSpecjalnychProdukcjiRolnej_v2-0E.xsd", "", "KodyDzialowSpecjalnychProdukcjiRolnej v2", "", ""},
    {"XSD_28", "KodyKrajowUE_v3-0E.xsd", "", "KodyKrajowUE v3", "", ""},
    {"XSD_29", "KodyUrzedowSkarbowychExWUS_v8-0E.xsd", "", "KodyUrzedowSkarbowychExWUS v8", "", ""},
    {"XSD_30", "KodyWalut_v2-0E.xsd", "", "KodyWalut v2", "", ""},
    {"XSD_31", "ORD-ZU(3)_v10-0E.xsd", "", "ORD-ZU(3)", "", ""},
    {"XSD_32", "PIT_B(22)_Z36_v1-0E.xsd", "", "PIT/B(22) do PIT-36", "", ""},
    {"XSD_33", "PIT_B(22)_Z36X_v1-0E.xsd", "", "PIT/B(22) do PIT-36 v1", "", ""},
    {"XSD_34", "PIT_BR(7)_Z36_v1-0E.xsd", "", "PIT/BR(7) do PIT-36", "", ""},
    {"XSD_35", "PIT_BR(7)_Z36X_v1-0E.xsd", "", "PIT/BR(7) do PIT-36 v1", "", ""},
    {"XSD_36", "PIT_D(31)_Z_v1-0E.xsd", "", "PIT/D(31)", "", ""},
    {"XSD_37", "PIT_DS(6)_Z36_v2-0E.xsd", "", "PIT/DS(6) do PIT-36", "", ""},
    {"XSD_38", "PIT_DS(6)_Z36L_v2-0E.xsd", "", "PIT/DS(6) do PIT-36L", "", ""},
    {"XSD_39", "PIT_IP(5)_Z36_v1-0E.xsd", "", "PIT/IP(5) do PIT-36", "", ""},
    {"XSD_40", "PIT_IP(5)_Z36X_v1-0E.xsd", "", "PIT/IP(5) do PIT-36 v1", "", ""},
    {"XSD_41", "PIT_M(10)_Z_v1-0E.xsd", "", "PIT/M(10)", "", ""},
    {"XSD_42", "PIT_MIT(2)_Z36_v5-0E.xsd", "", "PIT/MIT(2) do PIT-36", "", ""},
    {"XSD_43", "PIT_MIT(2)_Z36X_v5-0E.xsd", "", "PIT/MIT(2) do PIT-36 v5", "", ""},
    {"XSD_44", "PIT_NZI(1)_Z36_v5-0E.xsd", "", "PIT/NZI(1) do PIT-36", "", ""},
    {"XSD_45", "PIT_NZI(1)_Z36X_v5-0E.xsd", "", "PIT/NZI(1) do PIT-36 v5", "", ""},
    {"XSD_46", "PIT_O(30)_Z28_v1-0E.xsd", "", "PIT/O(30) do PIT-28", "", ""},
    {"XSD_47", "PIT_O(30)_Z36LX_v1-0E.xsd", "", "PIT/O(30) do PIT-36L", "", ""},
    {"XSD_48", "PIT_O(30)_Z3X_v1-0E.xsd", "", "PIT/O(30) do PIT-36, PIT-36L i PIT-28", "", ""},
    {"XSD_49", "PIT_PM(1)_Z36_v5-0E.xsd", "", "PIT/PM(1) do PIT-36", "", ""},
    {"XSD_50", "PIT_PM(1)_Z36X_v5-0E.xsd", "", "PIT/PM(1) do PIT-36 v5", "", ""},
    {"XSD_51", "PIT_SE(4)_Z36_v1-0E.xsd", "", "PIT/SE(4) do PIT-36", "", ""},
    {"XSD_52", "PIT_SE(4)_Z36X_v1-0E.xsd", "", "PIT/SE(4) do PIT-36 v1", "", ""},
    {"XSD_53", "PIT_WOT(1)_Z_v1-0E.xsd", "", "PIT/WOT(1)", "", ""},
    {"XSD_54", "PIT_Z(11)_Z36_v2-0E.xsd", "", "PIT/Z(11) do PIT-36", "", ""},
    {"XSD_55", "PIT_Z(11)_Z36LX_v2-0E.xsd", "", "PIT/Z(11) do PIT-36L", "", ""},
    {"XSD_56", "PIT_ZG(8)_Z36_v1-0E.xsd", "", "PIT/ZG(8) do PIT-36", "", ""},
    {"XSD_57", "PIT_ZG(8)_Z36LX_v1-0E.xsd", "", "PIT/ZG(8) do PIT-36L", "", ""},
    {"XSD_58", "PIT-28_B(20)_Z_v1-0E.xsd", "", "PIT-28/B(20)", "", ""},
    {"XSD_59", "PIT-2K(9)_Z_v2-0E.xsd", "", "PIT-2K(9)", "", ""},
    {"XSD_60", "SSE_A(2)_Z_v9-0E.xsd", "", "SSE/A(2)", "", ""},
    {"XSD_61", "SSE-R(5)_Z_v10-0E.xsd", "", "SSE-R(5)", "", ""},
    {"XSD_62", "SSE-R_A(3)_Z_v9-0E.xsd", "", "SSE-R/A(3)", "", ""},
    {"XSD_63", "VAT-UE_5.xsd", "VAT-UE", "VAT-UE (5)", "2021-01-01", ""},
    {"XSD_64", "VAT-UEK_5.xsd", "VAT-UEK", "VATUEK (5)", "2021-01-01", ""},
    {"XSD_65", "StrukturyDanych_v6-0E.xsd", "", "StrukturyDanych v6", "", ""},
    {"XSD_66", "ElementarneTypyDanych_v6-0E.xsd", "", "ElementarneTypyDanych v6", "", ""},
    {"XSD_67", "KodyUrzedowSkarbowych_v6-0E.xsd", "", "KodyUrzedowSkarbowych v6", "", ""},
    {"XSD_68", "KodyKrajow_v6-0E.xsd", "", "KodyKrajow v6", "", ""},
    {"XSD_69", "DSF-1_2.xsd", "DSF-1", "DSF-1 (2)", "2022-01-01", ""},
    {"XSD_70", "PIT-11_29.xsd", "PIT-11", "PIT-11 (29)", "2024-01-01", ""},
    {"XSD_71", "PIT-4R_13.xsd", "PIT-4R", "PIT-4R (13)", "2023-01-01", ""},
    {"XSD_72", "PIT-8AR_14.xsd", "PIT-8AR", "PIT-8AR (14)", "2024-01-01", ""},
    {"XSD_73", "StrukturyDanych_v13-0E.xsd", "", "StrukturyDanych v13", "", ""},
    {"XSD_74", "ORD-ZU(3)_v11-0E.xsd", "", "ORD-ZU(3) v11", "", ""},
    {"XSD_75", "PIT-R(22)_Z_v1-0E.xsd", "", "PIT-R(22)", "", ""},
    {"XSD_76", "PIT-36_32_2026.xsd", "PIT-36", "PIT-36 (32) 3-1E", "2026-01-01", ""},
    {"XSD_77", "PIT-36L_21_2026.xsd", "PIT-36L", "PIT-36L (21) 2-0E", "2026-01-01", ""},
    {"XSD_78", "PIT-28_28.xsd", "PIT-28", "PIT-28 (28)", "2026-01-01", ""},
    {"XSD_79", "KodyKrajow_v14-0E.xsd", "", "KodyKrajow v14", "", ""},
    {"XSD_80", "ORD-ZU(3)_v12-0E.xsd", "", "ORD-ZU(3) v12", "", ""},
    {"XSD_81", "PIT_B(23)_Z36_v1-0E.xsd", "", "PIT/B(23) do PIT-36", "", ""},
    {"XSD_82", "PIT_B(23)_Z36X_v1-0E.xsd", "", "PIT/B(23) do PIT-36 v1", "", ""},
    {"XSD_83", "PIT_BR(7)_Z36_v2-0E.xsd", "", "PIT/BR(7) do PIT-36 v2", "", ""},
    {"XSD_84", "PIT_BR(7)_Z36X_v2-0E.xsd", "", "PIT/BR(7) do PIT-36 v2", "", ""},
    {"XSD_85", "PIT_D(31)_Z_v2-0E.xsd", "", "PIT/D(31) v2", "", ""},
    {"XSD_86", "PIT_DS(6)_Z36_v3-0E.xsd", "", "PIT/DS(6) do PIT-36 v3", "", ""},
    {"XSD_87", "PIT_DS(6)_Z36L_v3-0E.xsd", "", "PIT/DS(6) do PIT-36L v3", "", ""},
    {"XSD_88", "PIT_IP(5)_Z36_v2-0E.xsd", "", "PIT/IP(5) do PIT-36 v2", "", ""},
    {"XSD_89", "PIT_IP(5)_Z36X_v2-0E.xsd", "", "PIT/IP(5) do PIT-36 v2", "", ""},
    {"XSD_90", "PIT_M(10)_Z_v2-0E.xsd", "", "PIT/M(10) v2", "", ""},
    {"XSD_91", "PIT_MIT(2)_Z36_v6-0E.xsd", "", "PIT/MIT(2) do PIT-36 v6", "", ""},
    {"XSD_92", "PIT_MIT(2)_Z36X_v6-0E.xsd", "", "PIT/MIT(2) do PIT-36 v6", "", ""},
    {"XSD_93", "PIT_NZI(1)_Z36_v6-0E.xsd", "", "PIT/NZI(1) do PIT-36 v6", "", ""},
    {"XSD_94", "PIT_NZI(1)_Z36X_v6-0E.xsd", "", "PIT/NZI(1) do PIT-36 v6", "", ""},
    {"XSD_95", "PIT_O(31)_Z28_v1-0E.xsd", "", "PIT/O(31) do PIT-28", "", ""},
    {"XSD_96", "PIT_O(31)_Z36LX_v1-0E.xsd", "", "PIT/O(31) do PIT-36L", "", ""},
    {"XSD_97", "PIT_O(31)_Z3X_v1-0E.xsd", "", "PIT/O(31) do PIT-36, PIT-36L i PIT-28", "", ""},
    {"XSD_98", "PIT_PM(1)_Z36_v6-0E.xsd", "", "PIT/PM(1) do PIT-36 v6", "", ""},
    {"XSD_99", "PIT_PM(1)_Z36X_v6-0E.xsd", "", "PIT/PM(1) do PIT-36 v6", "", ""},
    {"XSD_100", "PIT_SE(5)_Z36_v1-0E.xsd", "", "PIT/SE(5) do PIT-36", "", ""},
    {"XSD_101", "PIT_SE(5)_Z36X_v1-0E.xsd", "", "PIT/SE(5) do PIT-36 v1", "", ""},
    {"XSD_102", "PIT_WOT(1)_Z_v2-0E.xsd", "", "PIT/WOT(1) v2", "", ""},
    {"XSD_103", "PIT_Z(11)_Z36_v3-0E.xsd", "", "PIT/Z(11) do PIT-36 v3", "", ""},
    {"XSD_104", "PIT_Z(11)_Z36LX_v3-0E.xsd", "", "PIT/Z(11) do PIT-36L v3", "", ""},
    {"XSD_105", "PIT_ZG(8)_Z36_v2-0E.xsd", "", "PIT/ZG(8) do PIT-36 v2", "", ""},
    {"XSD_106", "PIT_ZG(8)_Z36LX_v2-0E.xsd", "", "PIT/ZG(8) do PIT-36L v2", "", ""},
    {"XSD_107", "PIT-28_B(20)_Z_v2-0E.xsd", "", "PIT-28/B(20) v2", "", ""},
    {"XSD_108", "PIT-2K(9)_Z_v3-0E.xsd", "", "PIT-2K(9) v3", "", ""},
    {"XSD_109", "SSE_A(2)_Z_v11-0E.xsd", "", "SSE/A(2) v11", "", ""},
    {"XSD_110", "SSE-R(5)_Z_v12-0E.xsd", "", "SSE-R(5) v12", "", ""},
    {"XSD_111", "SSE-R_A(3)_Z_v11-0E.xsd", "", "SSE-R/A(3) v11", "", ""},
    {"XSD_112", "CIT-8(35)_v1-0E.xsd", "CIT-8", "CIT-8 (35)", "2026-01-01", ""},
    {"XSD_113", "CIT-8_O(20)_Z_v2-0E.xsd", "", "CIT-8/O(20)", "", ""},
    {"XSD_114", "CIT-D(8)_Z_v3-0E.xsd", "", "CIT-D(8)", "", ""},
    {"XSD_115", "CIT_8S(7)_Z_v2-0E.xsd", "", "CIT/8S(7)", "", ""},
    {"XSD_116", "CIT_8SP(7)_Z_v2-0E.xsd", "", "CIT/8SP(7)", "", ""},
    {"XSD_117", "CIT_BR(10)_Z_v3-0E.xsd", "", "CIT/BR(10)", "", ""},
    {"XSD_118", "CIT_F(1)_Z_v2-0E.xsd", "", "CIT/F(1)", "", ""},
    {"XSD_119", "CIT_IP(5)_Z_v3-0E.xsd", "", "CIT/IP(5)", "", ""},
    {"XSD_120", "CIT_KW(4)_Z_v3-0E.xsd", "", "CIT/KW(4)", "", ""},
    {"XSD_121", "CIT_M(2)_Z_v2-0E.xsd", "", "CIT/M(2)", "", ""},
    {"XSD_122", "CIT_MIT(3)_Z_v8-0E.xsd", "", "CIT/MIT(3)", "", ""},
    {"XSD_123", "CIT_NZI(2)_Z_v9-0E.xsd", "", "CIT/NZI(2)", "", ""},
    {"XSD_124", "CIT_PD(2)_Z_v3-0E.xsd", "", "CIT/PD(2)", "", ""},
    {"XSD_125", "CIT_PM(1)_Z_v8-0E.xsd", "", "CIT/PM(1)", "", ""},
    {"XSD_126", "CIT_WOT(1)_Z_v2-0E.xsd", "", "CIT/WOT(1)", "", ""},
    {"XSD_127", "CIT_WW(3)_Z_v7-0E.xsd", "", "CIT/WW(3)", "", ""},
    {"XSD_128", "Schemat_JPK_KR_PD(1)_v1-1.xsd", "JPK_KR_PD", "JPK_KR_PD (1) 1-1", "2025-01-01", ""},
    {"XSD_129", "schemat_13817.xsd", "SFJINZ", "SFJINZ (2)", "", ""},
    {"XSD_130", "schemat_13810.xsd", "SFJINT", "SFJINT (2)", "", ""},
    {"XSD_131", "schemat_13818.xsd", "SFJMAZ", "SFJMAZ (2)", "", ""},
    {"XSD_132", "schemat_13846.xsd", "SFJMAT", "SFJMAT (2)", "", ""},
    {"XSD_133", "schemat_13821.xsd", "SFJMIZ", "SFJMIZ (2)", "", ""},
    {"XSD_134", "schemat_13819.xsd", "SFJMIT", "SFJMIT (2)", "", ""},
    {"XSD_135", "schemat_13822.xsd", "SFJOPZ", "SFJOPZ (2)", "", ""},
    {"XSD_136", "schemat_13820.xsd", "SFJOPT", "SFJOPT (2)", "", ""},
    {"XSD_137", "StrukturyDanychSprFin_v2-0E.xsd", "", "StrukturyDanychSprFin v2", "", ""},
    {"XSD_138", "JednostkaInnaStrukturyDanychSprFin_v2-0E.xsd", "", "JednostkaInnaStrukturyDanychSprFin v2", "", ""},
    {"XSD_139", "JednostkaMalaStrukturyDanychSprFin_v2-0E.xsd", "", "JednostkaMalaStrukturyDanychSprFin v2", "", ""},
    {"XSD_140", "JednostkaMikroStrukturyDanychSprFin_v2-0E.xsd", "", "JednostkaMikroStrukturyDanychSprFin v2", "", ""},
    {"XSD_141", "JednostkaOpStrukturyDanychSprFin_v2-0E.xsd", "", "JednostkaOpStrukturyDanychSprFin v2", "", ""},
    {"XSD_142", "KodyPKD_v3-0E.xsd", "", "KodyPKD v3", "", ""},
    {"XSD_143", "KodyPKD_v4-0E.xsd", "", "KodyPKD v4", "", ""},
    {"XSD_144", "KodyCechKrajowWaluty_v6-0E.xsd", "", "KodyCechKrajowWaluty v6", "", ""},
    {"XSD_145", "struktura.xsd", "", "struktura (CRD 2009/11/16)", "", ""},
    {"XSD_146", "meta.xsd", "", "meta (e-sprawozdania)", "", ""},
    {"XSD_147", "osoba.xsd", "", "osoba (e-sprawozdania)", "", ""},
    {"XSD_148", "instytucja.xsd", "", "instytucja (e-sprawozdania)", "", ""},
    {"XSD_149", "adres.xsd", "", "adres (e-sprawozdania)", "", ""},
    {"XSD_150", "CountryCode.xsd", "", "CountryCode (UNECE)", "", ""},
    {"XSD_151", "Schemat_JPK_ST_KR(1)_v1-0.xsd", "JPK_ST_KR", "JPK_ST_KR (1) 1-0", "2025-01-01", ""},
    {"XSD_152", "CIT-8(34)_v1-0E.xsd", "CIT-8", "CIT-8 (34)", "2025-01-01", "2025-12-31"},
    {"XSD_153", "CIT-8_O(20)_Z_v1-0E.xsd", "", "CIT-8/O(20) v1", "", ""},
    {"XSD_154", "CIT-D(8)_Z_v2-0E.xsd", "", "CIT-D(8) v2", "", ""},
    {"XSD_155", "CIT_8S(7)_Z_v1-0E.xsd", "", "CIT/8S(7) v1", "", ""},
    {"XSD_156", "CIT_8SP(7)_Z_v1-0E.xsd", "", "CIT/8SP(7) v1", "", ""},
    {"XSD_157", "CIT_BR(10)_Z_v2-0E.xsd", "", "CIT/BR(10) v2", "", ""},
    {"XSD_158", "CIT_F(1)_Z_v1-0E.xsd", "", "CIT/F(1) v1", "", ""},
    {"XSD_159", "CIT_IP(5)_Z_v2-0E.xsd", "", "CIT/IP(5) v2", "", ""},
    {"XSD_160", "CIT_KW(4)_Z_v2-0E.xsd", "", "CIT/KW(4) v2", "", ""},
    {"XSD_161", "CIT_M(2)_Z_v1-0E.xsd", "", "CIT/M(2) v1", "", ""},
    {"XSD_162", "CIT_MIT(3)_Z_v7-0E.xsd", "", "CIT/MIT(3) v7", "", ""},
    {"XSD_163", "CIT_NZI(2)_Z_v8-0E.xsd", "", "CIT/NZI(2) v8", "", ""},
    {"XSD_164", "CIT_PD(2)_Z_v2-0E.xsd", "", "CIT/PD(2) v2", "", ""},
    {"XSD_165", "CIT_PM(1)_Z_v7-0E.xsd", "", "CIT/PM(1) v7", "", ""},
    {"XSD_166", "CIT_WOT(1)_Z_v1-0E.xsd", "", "CIT/WOT(1) v1", "", ""},
    {"XSD_167", "CIT_WW(3)_Z_v6-0E.xsd", "", "CIT/WW(3) v6", "", ""},
    {"XSD_168", "SSE-R(5)_Z_v11-0E.xsd", "", "SSE-R(5) v11", "", ""},
    {"XSD_169", "SSE_A(2)_Z_v10-0E.xsd", "", "SSE/A(2) v10", "", ""},
    {"XSD_170", "SSE-R_A(3)_Z_v10-0E.xsd", "", "SSE-R/A(3) v10", "", ""},
    {"XSD_171", "Schemat_JPK_MAG(1)_v1-0.xsd", "JPK_MAG", "JPK_MAG (1)", "", "2026-12-31"},
    {"XSD_172", "StrukturyDanych_v4-0E.xsd", "", "StrukturyDanych v4", "", ""},
    {"XSD_173", "ElementarneTypyDanych_v4-0E.xsd", "", "ElementarneTypyDanych v4", "", ""},
    {"XSD_174", "KodyUrzedowSkarbowych_v4-0E.xsd", "", "KodyUrzedowSkarbowych v4", "", ""},
    {"XSD_175", "KodyKrajow_v4-1E.xsd", "", "KodyKrajow v4-1", "", ""},
    {"XSD_176", "KodyCechKrajow_v3-0E.xsd", "", "KodyCechKrajow v3", "", ""},
    {"XSD_177", "Schemat_JPK_MAG(2)_v1-0.xsd", "JPK_MAG", "JPK_MAG (2)", "2027-01-01", ""},
    {"XSD_178", "KodyWalut_v1-0E.xsd", "", "KodyWalut v1", "", ""},
    {"XSD_179", "Schemat_JPK_FA(4)_v1-0.xsd", "JPK_FA", "JPK_FA (4)", "", ""},
    {"XSD_180", "StrukturyDanych_v5-0E.xsd", "", "StrukturyDanych v5", "", ""},
    {"XSD_181", "ElementarneTypyDanych_v5-0E.xsd", "", "ElementarneTypyDanych v5", "", ""},
    {"XSD_182", "KodyKrajow_v5-0E.xsd", "", "KodyKrajow v5", "", ""},
    {"XSD_183", "KodyUrzedowSkarbowych_v5-0E.xsd", "", "KodyUrzedowSkarbowych v5", "", ""},
};

QString XmlSchemaResourcePath(const QString& AResourceName) { return QStringLiteral(":/xsd/") + AResourceName; }

} // namespace

// The stored code is the enumerator's position plus one: xssProgram is 0 and gives 1, xssServer is
// 1 and gives 2. The zrodlo column accepts 1 and 2 only, so reordering the enumerators would
// change the meaning of rows already saved.
int SchemaSourceToCode(TXmlSchemaSource ASource) { return static_cast<int>(ASource) + 1; }

// The inverse of SchemaSourceToCode, written out case by case, so an unknown number raises an
// error instead of becoming an invalid enumerator. The repository calls it for each row it reads,
// so one bad code stops the whole read.
TXmlSchemaSource SchemaSourceFromCode(int ACode)
{
    if (ACode == 1)
        return TXmlSchemaSource::xssProgram;
    if (ACode == 2)
        return TXmlSchemaSource::xssServer;
    throw EArgumentOutOfRange(QString::fromUtf8("Nieznane źródło schematu XSD: %1.").arg(ACode));
}

QString SchemaSourceText(TXmlSchemaSource ASource)
{
    return ASource == TXmlSchemaSource::xssServer ? QStringLiteral("serwer QEV") : QStringLiteral("program");
}

// Compares whole days, so the time of day in any of the dates has no effect. With ValidTo
// 2026-01-31 a moment late that evening still fits, while 2026-02-01 does not.
bool TXmlSchemaFile::AppliesTo(TDateTime ADate) const
{
    if (!IsMain())
        return false;
    const TDateTime day = DateOf(ADate);
    if (ValidFrom != 0 && day < DateOf(ValidFrom))
        return false;
    // The test for 0 has to come first: taken as a date, 0 is a real and early day, so an open end
    // would rule out every present date.
    if (ValidTo != 0 && day > DateOf(ValidTo))
        return false;
    return true;
}

QString TXmlSchemaFile::Description() const
{
    return Code.isEmpty() ? FileName : Code + QStringLiteral(", ") + FileName;
}

// AddMissing and UpdatePeriod rewrite a stored period only when this day is later than the stored
// one. After changing a ValidFrom or ValidTo in the table, move it forward as well, or databases
// that already hold the file keep their old period. It also enters the fingerprint.
TDateTime BuiltInPeriodDate() { return EncodeDate(2026, 10, 27); }

// Drops one leading U+FEFF and nothing else. Loading, hashing and Add all pass through it, so a
// file saved with the mark and one saved without it count as the same text.
QString StripBom(const QString& AText)
{
    return AText.startsWith(QChar(0xFEFF)) ? AText.mid(1) : AText;
}

// Hashes the UTF-8 bytes of the text, so any other difference, even in line ends, gives another
// hash. The 32-byte digest becomes 44 Base64 characters, which is the width of the skrot column.
QString SchemaContentHash(const QString& AText)
{
    return QString::fromLatin1(Sha256(StripBom(AText).toUtf8()).toBase64());
}

// Searches for the first schema opening tag, with or without a prefix such as xs, and takes the
// double-quoted targetNamespace inside it. The pattern can't cross the tag's closing bracket, so
// an attribute of a later element isn't picked up. Text without such a tag gives an empty string.
QString SchemaTargetNamespace(const QString& AText)
{
    static const QRegularExpression re(QStringLiteral(R"re(<(?:\w+:)?schema\b[^>]*\btargetNamespace\s*=\s*"([^"]*)")re"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = re.match(AText);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Returns bare file names in the order they first appear, since files are looked up by name and
// not by path. A name repeated in another letter case is dropped.
QStringList SchemaLocations(const QString& AText)
{
    static const QRegularExpression re(QStringLiteral(R"re(\bschemaLocation\s*=\s*"([^"]+)")re"));
    QStringList names;
    for (auto it = re.globalMatch(AText); it.hasNext();) {
        const QString location = it.next().captured(1);
        // lastIndexOf gives -1 when a separator is absent, so a plain name has cut -1 and mid(0)
        // keeps all of it. For a/b\c.xsd the slash is at 1 and the backslash at 3, so cut is 3 and
        // mid(4) gives c.xsd.
        const qsizetype cut = std::max(location.lastIndexOf(QLatin1Char('/')), location.lastIndexOf(QLatin1Char('\\')));
        const QString name = location.mid(cut + 1);
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

// Cuts the folders out of each schemaLocation, so a/b/X.xsd becomes X.xsd. The match runs to the
// last separator because the captured name may contain none. A bare name doesn't match and stays
// as it is, so a second pass changes nothing; AddMissing depends on that when it hashes text that
// may already be flat.
QString FlattenSchemaLocations(const QString& AText)
{
    static const QRegularExpression re(QStringLiteral(R"re(\bschemaLocation\s*=\s*"[^"]*[/\\]([^/\\"]+)")re"));
    QString text = AText;
    return text.replace(re, QStringLiteral("schemaLocation=\"\\1\""));
}

// Allows 1 to 96 letters, digits, underscores, hyphens, dots and parentheses before the extension.
// With the four characters of .xsd or .csv that makes at most 100, the width of nazwa_pliku. Path
// separators and spaces are refused, while ORD-ZU(3)_v12-0E.xsd passes.
bool IsValidSchemaFileName(const QString& AName)
{
    static const QRegularExpression re(QStringLiteral(R"re(^[A-Za-z0-9_\-\.\(\)]{1,96}\.(xsd|csv)$)re"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(AName).hasMatch();
}

int IndexOfSchemaFile(const TXmlSchemaFiles& AFiles, const QString& AFileName)
{
    for (size_t i = 0; i < AFiles.size(); ++i)
        if (AFiles[i].FileName.compare(AFileName, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

QString StandInSchemaName(const TXmlSchemaFile& AFile)
{
    // Each stand-in opens with this mark; the Ministry's files never carry it.
    static const QString mark = QStringLiteral("STAND-IN, NOT THE MINISTRY'S FILE");
    // Only the first 1024 characters are searched, so the mark has to stand near the top. A file
    // read without its content has nothing to search and yields an empty name.
    if (!AFile.Content.left(1024).contains(mark))
        return QString();
    const QString name = AFile.FileName;
    // Removes the four characters of the extension: the 22 of KodyKrajowUE_v3-0E.xsd become 18. A
    // name with another ending is returned whole.
    return name.endsWith(QStringLiteral(".xsd"), Qt::CaseInsensitive) ? name.left(name.size() - 4) : name;
}

QString StandInCheckText(const QStringList& ANames)
{
    if (ANames.isEmpty())
        return QString();
    return QString::fromUtf8("sprawdzono ze schematem zastępczym ") + ANames.join(QStringLiteral(", "));
}

// Takes the parts by position, so 2026-02-01 gives 2026 from offset 0, 2 from offset 5 and 1 from
// offset 8. A part that isn't a number reaches EncodeDate as 0, so table dates must keep the exact
// form. Empty text gives 0, which AppliesTo reads as no limit.
TDateTime ParseIsoDate(const QString& AText)
{
    if (AText.isEmpty())
        return 0;
    return EncodeDate(AText.mid(0, 4).toInt(), AText.mid(5, 2).toInt(), AText.mid(8, 2).toInt());
}

const std::vector<TBuiltInEntry>& BuiltInTable() { return XmlSchemaBuiltInRows; }

bool HasBuiltInResource(const QString& AResourceName)
{
    return QFile::exists(XmlSchemaResourcePath(AResourceName));
}

// Throws when the resource is missing, so callers that can go on without the file ask
// HasBuiltInResource first. Schemas and CSV files alike are read as UTF-8.
QString LoadBuiltInText(const QString& AResourceName)
{
    QFile f(XmlSchemaResourcePath(AResourceName));
    if (!f.open(QIODevice::ReadOnly))
        throw EXmlSchemaError(QStringLiteral("Brak wbudowanego schematu %1 w programie.").arg(AResourceName));
    return StripBom(QString::fromUtf8(f.readAll()));
}

// Without content no resource is touched, so the call also works for a row whose file isn't
// embedded; Content, Namespace and Sha256 then stay empty. Id and AddedAt keep their zeros because
// the file doesn't come from the database.
TXmlSchemaFile BuiltInEntryToFile(const TBuiltInEntry& AEntry, bool AWithContent)
{
    TXmlSchemaFile file;
    file.FileName = QString::fromUtf8(AEntry.FileName);
    file.Structure = QString::fromUtf8(AEntry.Structure);
    // Codes go through UTF-8 because some hold Polish letters, as in KŚT 2016; Latin-1 would
    // garble them.
    file.Code = QString::fromUtf8(AEntry.Code);
    file.ValidFrom = ParseIsoDate(QString::fromLatin1(AEntry.ValidFrom));
    file.ValidTo = ParseIsoDate(QString::fromLatin1(AEntry.ValidTo));
    file.PeriodChanged = BuiltInPeriodDate();
    file.Source = TXmlSchemaSource::xssProgram;
    if (AWithContent) {
        file.Content = LoadBuiltInText(QString::fromLatin1(AEntry.ResourceName));
        file.Namespace = SchemaTargetNamespace(file.Content);
        // This hash covers the text as embedded. The database stores the hash of the flattened
        // text, so the two can differ when a schema refers to others by path.
        file.Sha256 = SchemaContentHash(file.Content);
    }
    return file;
}

TXmlSchemaFiles BuiltInSchemaFiles()
{
    TXmlSchemaFiles files;
    QStringList missing;
    for (const TBuiltInEntry& entry : XmlSchemaBuiltInRows) {
        // Asked before loading, since LoadBuiltInText throws and one absent file would then keep
        // all the others from being returned.
        if (!HasBuiltInResource(QString::fromLatin1(entry.ResourceName))) {
            missing << QString::fromUtf8(entry.FileName);
            continue;
        }
        files.push_back(BuiltInEntryToFile(entry, true));
    }
    if (!missing.isEmpty())
        LogWarning(QStringLiteral("Program nie ma %1 z %2 wbudowanych schematów XSD (pominięte): %3")
                       .arg(missing.size())
                       .arg(XmlSchemaBuiltInRows.size())
                       .arg(missing.join(QStringLiteral(", "))));
    return files;
}

// Builds one text from the period day, the program file's size and time and a line per table row,
// and hashes it. A copied program file can get a new time and so a new digest with the same
// schemas; that leads to a full check, which adds nothing already stored.
QString BuiltInSchemaFingerprint()
{
    QByteArray text = QDate(ToQDate(BuiltInPeriodDate())).toString(Qt::ISODate).toLatin1();
    // The schemas are built into the program, so its file stands for their contents: a new build checks them
    // once. Asking each resource for its size or time reads beside its data, and at every start that brought
    // megabytes of the program into memory.
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    // With no application object the path is empty, isFile is false and the loop falls back to
    // asking each resource for its size and time.
    const QFileInfo programFile(program);
    if (programFile.isFile())
        text += '\n' + QByteArray::number(programFile.size()) + '\t' + QByteArray::number(programFile.lastModified().toMSecsSinceEpoch());
    for (const TBuiltInEntry& entry : XmlSchemaBuiltInRows) {
        // The tab and newline separators keep neighbouring fields apart; without them AB followed
        // by C would hash like A followed by BC.
        text += '\n' + QByteArray(entry.ResourceName) + '\t' + entry.FileName + '\t' + entry.Structure + '\t' + entry.Code + '\t'
                + entry.ValidFrom + '\t' + entry.ValidTo;
        if (!programFile.isFile()) {
            const QFileInfo file(XmlSchemaResourcePath(QString::fromLatin1(entry.ResourceName)));
            // A missing resource is written as size -1, so it differs from an embedded but empty
            // file, which has size 0.
            text += '\t' + QByteArray::number(file.exists() ? file.size() : -1) + '\t'
                    + QByteArray::number(file.exists() ? file.lastModified().toMSecsSinceEpoch() : 0);
        }
    }
    return QString::fromLatin1(Sha256(text).toHex());
}

// Doesn't ask whether the files are embedded, because LoadFormVersions also needs the periods of
// forms whose schema the program lacks.
TXmlSchemaFiles BuiltInMainSchemaFiles()
{
    TXmlSchemaFiles files;
    for (const TBuiltInEntry& entry : XmlSchemaBuiltInRows)
        if (entry.Structure[0] != '\0')
            files.push_back(BuiltInEntryToFile(entry, false));
    return files;
}

// Clears AFile before the search, so a false result doesn't leave an earlier file's data in it.
// The first row with the name decides. The signature lets BuiltInSchemaSet pass this function
// directly to CollectSchemaSet.
bool FindBuiltInSchema(const QString& AFileName, TXmlSchemaFile& AFile)
{
    AFile = TXmlSchemaFile();
    for (const TBuiltInEntry& entry : XmlSchemaBuiltInRows) {
        if (QString::fromUtf8(entry.FileName).compare(AFileName, Qt::CaseInsensitive) != 0)
            continue;
        if (!HasBuiltInResource(QString::fromLatin1(entry.ResourceName)))
            return false;
        AFile = BuiltInEntryToFile(entry, true);
        return true;
    }
    return false;
}

TXmlSchemaFiles BuiltInSchemaSet(const QString& AMainFileName)
{
    // The program's own files never change while it runs: a set is read and hashed once, not at every check.
    static std::mutex lock;
    static QHash<QString, TXmlSchemaFiles> sets;
    const QString key = AMainFileName.toLower();
    {
        // The lock covers just the map access, not the reading and hashing below. Two threads may
        // therefore build the same set at once, and the later insert replaces an equal one.
        const std::lock_guard<std::mutex> guard(lock);
        const auto it = sets.constFind(key);
        if (it != sets.constEnd())
            return *it;
    }
    TXmlSchemaFile main;
    // This failure and a missing reference below both throw before the insert, so an incomplete
    // set isn't cached and the next call tries again.
    if (!FindBuiltInSchema(AMainFileName, main))
        throw EXmlSchemaError(QStringLiteral("Brak wbudowanego schematu %1.").arg(AMainFileName));
    TXmlSchemaFiles set = CollectSchemaSet(main, FindBuiltInSchema, QString::fromUtf8("Brak wbudowanego schematu %1 potrzebnego do %2."));
    const std::lock_guard<std::mutex> guard(lock);
    sets.insert(key, set);
    return set;
}

// The vector is result and work queue in one: found files go to its end and the index walks over
// them in turn. If the main schema names A and B, and A names B and C, the set grows to main, A,
// B, C. Files that refer to each other don't loop, because a name already present is skipped.
// AMain needs its content, or no references are found.
TXmlSchemaFiles CollectSchemaSet(const TXmlSchemaFile& AMain,
                                 const std::function<bool(const QString&, TXmlSchemaFile&)>& AFind,
                                 const QString& AMissingPattern)
{
    TXmlSchemaFiles set{AMain};
    for (size_t i = 0; i < set.size(); ++i) {
        // The names are copied out first, because push_back can move the vector's elements and a
        // reference into set[i] would then dangle.
        const QStringList names = SchemaLocations(set[i].Content);
        for (const QString& name : names) {
            if (IndexOfSchemaFile(set, name) >= 0)
                continue;
            TXmlSchemaFile file;
            // AFind must return a file whose FileName equals the name asked for, apart from case;
            // otherwise the check above wouldn't recognise it next time.
            if (!AFind(name, file))
                throw EXmlSchemaError(AMissingPattern.arg(name, AMain.Description()));
            set.push_back(std::move(file));
        }
    }
    return set;
}
