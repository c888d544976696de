#pragma once
// The KSeF "AuthTokenRequest" document, unsigned or with an enveloped XAdES-BES signature. Everything is
// written directly in exclusive canonical form (no whitespace between tags, attributes in canonical order,
// end tags always), so the digests are taken over the very texts written and no XML library is needed.

#include "ksef/uKsefApi.h"
#include "ksef/uKsefCertificate.h"

enum class TKsefSubjectIdentifierType { ksiCertificateSubject, ksiCertificateFingerprint };

ARDENO_DECLARE_EXCEPTION(EKsefXades, Exception);

inline constexpr const char* KsefAuthRequestNamespace = "http://ksef.mf.gov.pl/auth/token/2.0";
inline constexpr const char* XadesDsNamespace = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr const char* XadesNamespace = "http://uri.etsi.org/01903/v1.3.2#";
inline constexpr const char* XadesExcC14n = "http://www.w3.org/2001/10/xml-exc-c14n#";
inline constexpr const char* XadesEnvelopedSignature = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
inline constexpr const char* XadesSha256 = "http://www.w3.org/2001/04/xmlenc#sha256";
inline constexpr const char* XadesRsaSha256 = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
inline constexpr const char* XadesEcdsaSha256 = "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256";
inline constexpr const char* XadesSignedPropertiesType = "http://uri.etsi.org/01903#SignedProperties";

QString KsefSubjectIdentifierTypeText(TKsefSubjectIdentifierType AType);
// "&", "<", ">" and a carriage return as entities, everything else as it stands: the canonical form of text.
QString KsefXmlEscape(const QString& AText);
QString XadesEscapeText(const QString& AText);
QString XadesTime(TDateTime ADateTime);
QString AuthTokenRequestContent(const QString& AChallenge, const TKsefContextIdentifier& AContext, TKsefSubjectIdentifierType ASubjectType);
QString AuthTokenRequestXml(const QString& AChallenge, const TKsefContextIdentifier& AContext, TKsefSubjectIdentifierType ASubjectType);
QString AuthTokenRequestDocument(const QString& AChallenge, const TKsefContextIdentifier& AContext,
                                 TKsefSubjectIdentifierType ASubjectType);
QString XadesSignedProperties(const TKsefCertificateInfo& ACertificate, TDateTime ASigningTime, bool AWithNamespaces);
// The enveloped ds:Signature (Id "Signature") over a document written in its exclusive canonical form: the
// whole-document reference and the XAdES signed properties, signed with AMethod by the signer.
QString XadesEnvelopedSignatureElement(const QString& ACanonicalDocument, const TKsefCertificateInfo& ACertificate, const QString& AMethod,
                                const IKsefSignerPtr& ASigner, TDateTime ASigningTime);
QString SignedAuthTokenRequest(const QString& AChallenge, const TKsefContextIdentifier& AContext, TKsefSubjectIdentifierType ASubjectType,
                               const IKsefSignerPtr& ASigner, TDateTime ASigningTime);
