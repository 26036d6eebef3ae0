// The currency list. The built-in additions are made in the order of the currency
// box, so the seven most used codes are added twice, the second time with the
// same description.

#include "app/currencies.h"

#include <QHash>

#include <iterator>

namespace {

// One built-in currency: an ASCII code and its description.
struct TCurrencyAddition
{
    const char *Code;
    const char *Description; // UTF-8
};

// Duplicate codes are kept here because BoxCodes needs them. Add folds each repeat into the entry
// made when the code first appeared.
constexpr TCurrencyAddition kAdditions[] = {
    {"USD", "United States Dollar"},
    {"GBP", "United Kingdom Pound"},
    {"EUR", "Euro Member Countries"},
    {"AUD", "Australia Dollar"},
    {"CAD", "Canada Dollar"},
    {"NZD", "New Zealand Dollar"},
    {"BRL", "Brazil Real"},
    {"AED", "United Arab Emirates Dirham"},
    {"AFN", "Afghanistan Afghani"},
    {"ALL", "Albania Lek"},
    {"AMD", "Armenia Dram"},
    {"ANG", "Netherlands Antilles Guilder"},
    {"AOA", "Angola Kwanza"},
    {"ARS", "Argentina Peso"},
    {"AUD", "Australia Dollar"},
    {"AWG", "Aruba Guilder"},
    {"AZN", "Azerbaijan New Manat"},
    {"BAM", "Bosnia and Herzegovina Convertible Marka"},
    {"BBD", "Barbados Dollar"},
    {"BDT", "Bangladesh Taka"},
    {"BGN", "Bulgaria Lev"},
    {"BHD", "Bahrain Dinar"},
    {"BIF", "Burundi Franc"},
    {"BMD", "Bermuda Dollar"},
    {"BND", "Brunei Darussalam Dollar"},
    {"BOB", "Bolivia Boliviano"},
    {"BRL", "Brazil Real"},
    {"BSD", "Bahamas Dollar"},
    {"BTN", "Bhutan Ngultrum"},
    {"BWP", "Botswana Pula"},
    {"BYR", "Belarus Ruble"},
    {"BZD", "Belize Dollar"},
    {"CAD", "Canada Dollar"},
    {"CDF", "Congo/Kinshasa Franc"},
    {"CHF", "Switzerland Franc"},
    {"CLP", "Chile Peso"},
    {"CNY", "China Yuan Renminbi"},
    {"COP", "Colombia Peso"},
    {"CRC", "Costa Rica Colon"},
    {"CUC", "Cuba Convertible Peso"},
    {"CUP", "Cuba Peso"},
    {"CVE", "Cape Verde Escudo"},
    {"CZK", "Czech Republic Koruna"},
    {"DJF", "Djibouti Franc"},
    {"DKK", "Denmark Krone"},
    {"DOP", "Dominican Republic Peso"},
    {"DZD", "Algeria Dinar"},
    {"EGP", "Egypt Pound"},
    {"ERN", "Eritrea Nakfa"},
    {"ETB", "Ethiopia Birr"},
    {"EUR", "Euro Member Countries"},
    {"FJD", "Fiji Dollar"},
    {"FKP", "Falkland Islands (Malvinas) Pound"},
    {"GBP", "United Kingdom Pound"},
    {"GEL", "Georgia Lari"},
    {"GGP", "Guernsey Pound"},
    {"GHS", "Ghana Cedi"},
    {"GIP", "Gibraltar Pound"},
    {"GMD", "Gambia Dalasi"},
    {"GNF", "Guinea Franc"},
    {"GTQ", "Guatemala Quetzal"},
    {"GYD", "Guyana Dollar"},
    {"HKD", "Hong Kong Dollar"},
    {"HNL", "Honduras Lempira"},
    {"HRK", "Croatia Kuna"},
    {"HTG", "Haiti Gourde"},
    {"HUF", "Hungary Forint"},
    {"IDR", "Indonesia Rupiah"},
    {"ILS", "Israel Shekel"},
    {"IMP", "Isle of Man Pound"},
    {"INR", "India Rupee"},
    {"IQD", "Iraq Dinar"},
    {"IRR", "Iran Rial"},
    {"ISK", "Iceland Krona"},
    {"JEP", "Jersey Pound"},
    {"JMD", "Jamaica Dollar"},
    {"JOD", "Jordan Dinar"},
    {"JPY", "Japan Yen"},
    {"KES", "Kenya Shilling"},
    {"KGS", "Kyrgyzstan Som"},
    {"KHR", "Cambodia Riel"},
    {"KMF", "Comoros Franc"},
    {"KPW", "Korea (North) Won"},
    {"KRW", "Korea (South) Won"},
    {"KWD", "Kuwait Dinar"},
    {"KYD", "Cayman Islands Dollar"},
    {"KZT", "Kazakhstan Tenge"},
    {"LAK", "Laos Kip"},
    {"LBP", "Lebanon Pound"},
    {"LKR", "Sri Lanka Rupee"},
    {"LRD", "Liberia Dollar"},
    {"LSL", "Lesotho Loti"},
    {"LTL", "Lithuania Litas"},
    {"LVL", "Latvia Lat"},
    {"LYD", "Libya Dinar"},
    {"MAD", "Morocco Dirham"},
    {"MDL", "Moldova Leu"},
    {"MGA", "Madagascar Ariary"},
    {"MKD", "Macedonia Denar"},
    {"MMK", "Myanmar (Burma) Kyat"},
    {"MNT", "Mongolia Tughrik"},
    {"MOP", "Macau Pataca"},
    {"MRO", "Mauritania Ouguiya"},
    {"MUR", "Mauritius Rupee"},
    {"MVR", "Maldives (Maldive Islands) Rufiyaa"},
    {"MWK", "Malawi Kwacha"},
    {"MXN", "Mexico Peso"},
    {"MXP", "Mexico Peso (old)"},
    {"MYR", "Malaysia Ringgit"},
    {"MZN", "Mozambique Metical"},
    {"NAD", "Namibia Dollar"},
    {"NGN", "Nigeria Naira"},
    {"NIO", "Nicaragua Cordoba"},
    {"NOK", "Norway Krone"},
    {"NPR", "Nepal Rupee"},
    {"NZD", "New Zealand Dollar"},
    {"OMR", "Oman Rial"},
    {"PAB", "Panama Balboa"},
    {"PEN", "Peru Nuevo Sol"},
    {"PGK", "Papua New Guinea Kina"},
    {"PHP", "Philippines Peso"},
    {"PKR", "Pakistan Rupee"},
    {"PLN", "Poland Zloty"},
    {"PLZ", "Poland Zloty (old)"},
    {"PYG", "Paraguay Guarani"},
    {"QAR", "Qatar Riyal"},
    {"RON", "Romania New Leu"},
    {"RSD", "Serbia Dinar"},
    {"RUB", "Russia Ruble"},
    {"RWF", "Rwanda Franc"},
    {"SAR", "Saudi Arabia Riyal"},
    {"SBD", "Solomon Islands Dollar"},
    {"SCR", "Seychelles Rupee"},
    {"SDG", "Sudan Pound"},
    {"SEK", "Sweden Krona"},
    {"SGD", "Singapore Dollar"},
    {"SHP", "Saint Helena Pound"},
    {"SLL", "Sierra Leone Leone"},
    {"SOS", "Somalia Shilling"},
    {"SPL", "Seborga Luigino"},
    {"SRD", "Suriname Dollar"},
    {"STD", "São Principe and Tome Dobra"},
    {"SVC", "El Salvador Colon"},
    {"SYP", "Syria Pound"},
    {"SZL", "Swaziland Lilangeni"},
    {"THB", "Thailand Baht"},
    {"TJS", "Tajikistan Somoni"},
    {"TMT", "Turkmenistan Manat"},
    {"TND", "Tunisia Dinar"},
    {"TOP", "Tonga Pa'anga"},
    {"TRY", "Turkey Lira"},
    {"TTD", "Trinidad and Tobago Dollar"},
    {"TVD", "Tuvalu Dollar"},
    {"TWD", "Taiwan New Dollar"},
    {"TZS", "Tanzania Shilling"},
    {"UAH", "Ukraine Hryvna"},
    {"UGX", "Uganda Shilling"},
    {"USD", "United States Dollar"},
    {"UYU", "Uruguay Peso"},
    {"UZS", "Uzbekistan Som"},
    {"VEF", "Venezuela Bolivar Fuerte"},
    {"VND", "Viet Nam Dong"},
    {"VUV", "Vanuatu Vatu"},
    {"WST", "Samoa Tala"},
    // The space before the second "BEAC" is a no-break space.
    {"XAF", "Communauté Financière Africaine (BEAC) CFA Franc\u00A0BEAC"},
    {"XCD", "East Caribbean Dollar"},
    {"XDR", "International Monetary Fund (IMF) Special Drawing Rights"},
    {"XOF", "Communauté Financière Africaine (BCEAO) Franc"},
    {"XPF", "Comptoirs Français du Pacifique (CFP) Franc"},
    {"YER", "Yemen Rial"},
    {"ZAR", "South Africa Rand"},
    {"ZMK", "Zambia Kwacha"},
    {"ZWD", "Zimbabwe Dollar"},
};

// The shared list together with a case-insensitive index into it. Filled stays false until the
// first InitCurrencyList.
struct TCurrencyState
{
    QStringList List;
    // Upper-cased code -> its position in List.
    QHash<QString, qsizetype> Index;
    bool Filled = false;
};

TCurrencyState &RawState()
{
    static TCurrencyState state;
    return state;
}

// Stores "code=description". A code already present, in any case, has its entry replaced at its
// first position. For example, the second "USD" rewrites the entry at position 0 instead of
// appending, so List keeps one entry per code.
void Add(TCurrencyState &state, const QString &code, const QString &description)
{
    const QString entry = code + u'=' + description;
    const QString key = code.toUpper();
    const auto it = state.Index.constFind(key);
    if (it != state.Index.constEnd()) {
        state.List[*it] = entry;
        return;
    }
    state.Index.insert(key, state.List.size());
    state.List.append(entry);
}

// Every public accessor goes through this function, so the list fills itself on first use.
TCurrencyState &State()
{
    TCurrencyState &state = RawState();
    if (!state.Filled)
        TCurrencyList::InitCurrencyList();
    return state;
}

} // namespace

// Uses RawState, not State, and sets Filled before adding entries, so filling never re-enters
// itself.
void TCurrencyList::InitCurrencyList()
{
    TCurrencyState &state = RawState();
    state.List.clear();
    state.Index.clear();
    state.Filled = true;
    for (const TCurrencyAddition &a : kAdditions)
        Add(state, QString::fromLatin1(a.Code), QString::fromUtf8(a.Description));
}

const QStringList &TCurrencyList::GetList()
{
    return State().List;
}

QString TCurrencyList::GetDescription(const QString &Currency)
{
    const TCurrencyState &state = State();
    const auto it = state.Index.constFind(Currency.toUpper());
    if (it == state.Index.constEnd())
        return QString();
    const QString &entry = state.List[*it];
    // Everything after the first "=" is the description: "USD=United States Dollar" gives "United
    // States Dollar".
    return entry.mid(entry.indexOf(u'=') + 1);
}

void TCurrencyList::AddCurrency(const QString &Currency, const QString &Description)
{
    Add(State(), Currency, Description);
}

bool TCurrencyList::Contains(const QString &Currency)
{
    return State().Index.contains(Currency.toUpper());
}

QString TCurrencyList::DisplayText(const QString &Currency)
{
    return Currency + QStringLiteral(" - ") + GetDescription(Currency);
}

// Built once from the built-in table rather than from the live list. Repeats are kept, and codes
// added through AddCurrency never appear here.
const QStringList &TCurrencyList::BoxCodes()
{
    static const QStringList codes = [] {
        QStringList result;
        result.reserve(static_cast<qsizetype>(std::size(kAdditions)));
        for (const TCurrencyAddition &a : kAdditions)
            result.append(QString::fromLatin1(a.Code));
        return result;
    }();
    return codes;
}
