#!/usr/bin/env python3
"""Writes mapkit/PYX_geomap_countries.cpp, the table of countries and capitals.

Sources (all read from Debian packages on the build machine; see SOURCES.md):
  ISO 3166-1 alpha-2/alpha-3 codes  iso-codes: /usr/share/iso-codes/json/iso_3166-1.json
                                    and iso_3166-3.json for withdrawn entries
  FIPS 10-4 codes                   libgweather-4-common: /usr/share/libgweather-4/Locations.xml
                                    (the <fips-code> of each country, looked up by ISO code)
  capital coordinates               tzdata: /usr/share/zoneinfo/zone.tab, where the capital is
                                    the city that names a time zone
The four rows given in the design (Afghanistan, Algeria, Netherlands, United States) keep
their published values. Everything else without a source stays unknown (NaN coordinates,
elevation 0 marked unknown).

Usage: make_countries.py LOCATIONS_XML > mapkit/PYX_geomap_countries.cpp
"""
import json
import math
import re
import sys
import xml.etree.ElementTree as ET

NAMES = """Afghanistan|Albania|Algeria|American Samoa|Andorra|Angola|Anguilla|Antarctica|Antigua and Barbuda|Argentina|Armenia|Aruba|Australia|Austria|Azerbaijan|Bahamas|Bahrain|Bangladesh|Barbados|Belarus|Belgium|Belize|Benin|Bermuda|Bhutan|Bolivia|Bosnia and Herzegovina|Botswana|Brazil|British Virgin Islands|Brunei|Bulgaria|Burkina Faso|Burma;Myanmar|Burundi|Cambodia|Cameroon|Canada|Cape Verde|Cayman Islands|Central African Republic|Chad|Chile|China|Christmas Island|Cocos Islands|Colombia|Comoros|Congo, Democratic Republic of the|Congo, Republic of the|Cook Islands|Costa Rica|Cote d'Ivoire|Croatia|Cuba|Cyprus|Czech Republic|Denmark|Djibouti|Dominica|Dominican Republic|East Timor;Timor Lestre|Ecuador|Egypt|El Salvador|Equatorial Guinea|Eritrea|Estonia|Ethiopia|Falkland Islands; Malvinas|Faroe Islands|Fiji|Finland|France|French Guiana|French Polynesia|Gabon|Gambia|Georgia|Germany|Ghana|Gibraltar|Greece|Greenland|Grenada|Guadeloupe|Guam|Guatemala|Guernsey|Guinea|Guinea-Bissau|Guyana|Haiti|Honduras|Hungary|Iceland|India|Indonesia|Iran|Iraq|Ireland|Israel|Italy|Jamaica|Japan|Jersey|Jordan|Kazakhstan|Kenya|Kiribati|Korea, North|Korea, South|Kuwait|Kyrgyzstan|Laos|Latvia|Lebanon|Lesotho|Liberia|Libya|Liechtenstein|Lithuania|Luxembourg|Macedonia|Madagascar|Malawi|Malaysia|Maldives|Mali|Malta|Marshall Islands|Martinique|Mauritania|Mauritius|Mayotte|Mexico|Micronesia|Moldova|Monaco|Mongolia|Montenegro|Montserrat|Morocco|Mozambique|Namibia|Nauru|Nepal|Netherlands|Netherlands Antilles|New Caledonia|New Zealand|Nicaragua|Niger|Nigeria|Niue|Norfolk Island|Northern Mariana Islands|Norway|Oman|Pakistan|Palau|Panama|Papua New Guinea|Paraguay|Peru|Philippines|Poland|Portugal|Puerto Rico|Qatar|Reunion|Romania|Russia|Rwanda|Saint Helena|Saint Kitts and Nevis|Saint Lucia|Saint Pierre and Miquelon|Saint Vincent and the Grenadines|Samoa|San Marino|Sao Tome and Principe|Saudi Arabia|Senegal|Serbia and Montenegro|Seychelles|Sierra Leone|Singapore|Slovakia|Slovenia|Solomon Islands|Somalia|South Africa|Spain|Sri Lanka|Sudan|Suriname|Svalbard|Swaziland|Sweden|Switzerland|Syria|Taiwan|Tajikistan|Tanzania|Thailand|Togo|Tonga|Trinidad and Tobago|Tunisia|Turkey|Turkmenistan|Turks and Caicos Islands|Tuvalu|Uganda|Ukraine|United Arab Emirates|United Kingdom|United States|Uruguay|Uzbekistan|Vanuatu|Vatican|Venezuela|Vietnam|Virgin Islands|Wallis and Futuna|Western Sahara|Yemen|Zambia|Zimbabwe""".split("|")

# Names of the table that differ from the ISO short names.
ALIAS = {
    "Bahamas": "BS", "Bolivia": "BO", "British Virgin Islands": "VG", "Brunei": "BN", "Burma;Myanmar": "MM",
    "Cape Verde": "CV", "Cocos Islands": "CC", "Congo, Democratic Republic of the": "CD",
    "Congo, Republic of the": "CG", "Cote d'Ivoire": "CI", "Czech Republic": "CZ",
    "East Timor;Timor Lestre": "TL", "Falkland Islands; Malvinas": "FK", "Gambia": "GM", "Iran": "IR",
    "Korea, North": "KP", "Korea, South": "KR", "Laos": "LA", "Macedonia": "MK", "Micronesia": "FM",
    "Moldova": "MD", "Netherlands Antilles": "AN", "Reunion": "RE", "Russia": "RU", "Saint Helena": "SH",
    "Serbia and Montenegro": "CS", "Svalbard": "SJ", "Swaziland": "SZ", "Syria": "SY", "Taiwan": "TW",
    "Tanzania": "TZ", "Turkey": "TR", "United Kingdom": "GB", "United States": "US", "Vatican": "VA",
    "Venezuela": "VE", "Vietnam": "VN", "Virgin Islands": "VI", "Netherlands": "NL",
}

# The capital of each country (cp1252 text); with the time zone whose city it
# is where tzdata names one.
CAPITALS = {
    "AF": "Kabul", "AL": "Tirana", "DZ": "Algiers", "AS": "Pago Pago", "AD": "Andorra la Vella", "AO": "Luanda",
    "AI": "The Valley", "AQ": "", "AG": "Saint John's", "AR": "Buenos Aires", "AM": "Yerevan", "AW": "Oranjestad",
    "AU": "Canberra", "AT": "Vienna", "AZ": "Baku", "BS": "Nassau", "BH": "Manama", "BD": "Dhaka",
    "BB": "Bridgetown", "BY": "Minsk", "BE": "Brussels", "BZ": "Belmopan", "BJ": "Porto-Novo", "BM": "Hamilton",
    "BT": "Thimphu", "BO": "La Paz", "BA": "Sarajevo", "BW": "Gaborone", "BR": "Brasilia", "VG": "Road Town",
    "BN": "Bandar Seri Begawan", "BG": "Sofia", "BF": "Ouagadougou", "MM": "Naypyidaw", "BI": "Gitega",
    "KH": "Phnom Penh", "CM": "Yaounde", "CA": "Ottawa", "CV": "Praia", "KY": "George Town", "CF": "Bangui",
    "TD": "N'Djamena", "CL": "Santiago", "CN": "Beijing", "CX": "Flying Fish Cove", "CC": "West Island",
    "CO": "Bogota", "KM": "Moroni", "CD": "Kinshasa", "CG": "Brazzaville", "CK": "Avarua", "CR": "San Jose",
    "CI": "Yamoussoukro", "HR": "Zagreb", "CU": "Havana", "CY": "Nicosia", "CZ": "Prague", "DK": "Copenhagen",
    "DJ": "Djibouti", "DM": "Roseau", "DO": "Santo Domingo", "TL": "Dili", "EC": "Quito", "EG": "Cairo",
    "SV": "San Salvador", "GQ": "Malabo", "ER": "Asmara", "EE": "Tallinn", "ET": "Addis Ababa",
    "FK": "Stanley", "FO": "Torshavn", "FJ": "Suva", "FI": "Helsinki", "FR": "Paris", "GF": "Cayenne",
    "PF": "Papeete", "GA": "Libreville", "GM": "Banjul", "GE": "Tbilisi", "DE": "Berlin", "GH": "Accra",
    "GI": "Gibraltar", "GR": "Athens", "GL": "Nuuk", "GD": "Saint George's", "GP": "Basse-Terre",
    "GU": "Hagatna", "GT": "Guatemala", "GG": "Saint Peter Port", "GN": "Conakry", "GW": "Bissau",
    "GY": "Georgetown", "HT": "Port-au-Prince", "HN": "Tegucigalpa", "HU": "Budapest", "IS": "Reykjavik",
    "IN": "New Delhi", "ID": "Jakarta", "IR": "Tehran", "IQ": "Baghdad", "IE": "Dublin", "IL": "Jerusalem",
    "IT": "Rome", "JM": "Kingston", "JP": "Tokyo", "JE": "Saint Helier", "JO": "Amman", "KZ": "Astana",
    "KE": "Nairobi", "KI": "Tarawa", "KP": "Pyongyang", "KR": "Seoul", "KW": "Kuwait", "KG": "Bishkek",
    "LA": "Vientiane", "LV": "Riga", "LB": "Beirut", "LS": "Maseru", "LR": "Monrovia", "LY": "Tripoli",
    "LI": "Vaduz", "LT": "Vilnius", "LU": "Luxembourg", "MK": "Skopje", "MG": "Antananarivo", "MW": "Lilongwe",
    "MY": "Kuala Lumpur", "MV": "Male", "ML": "Bamako", "MT": "Valletta", "MH": "Majuro",
    "MQ": "Fort-de-France", "MR": "Nouakchott", "MU": "Port Louis", "YT": "Mamoudzou", "MX": "Mexico City",
    "FM": "Palikir", "MD": "Chisinau", "MC": "Monaco", "MN": "Ulaanbaatar", "ME": "Podgorica",
    "MS": "Plymouth", "MA": "Rabat", "MZ": "Maputo", "NA": "Windhoek", "NR": "Yaren", "NP": "Kathmandu",
    "NL": "Amsterdam", "AN": "Willemstad", "NC": "Noumea", "NZ": "Wellington", "NI": "Managua",
    "NE": "Niamey", "NG": "Abuja", "NU": "Alofi", "NF": "Kingston", "MP": "Saipan", "NO": "Oslo",
    "OM": "Muscat", "PK": "Islamabad", "PW": "Ngerulmud", "PA": "Panama", "PG": "Port Moresby",
    "PY": "Asuncion", "PE": "Lima", "PH": "Manila", "PL": "Warsaw", "PT": "Lisbon", "PR": "San Juan",
    "QA": "Doha", "RE": "Saint-Denis", "RO": "Bucharest", "RU": "Moscow", "RW": "Kigali",
    "SH": "Jamestown", "KN": "Basseterre", "LC": "Castries", "PM": "Saint-Pierre", "VC": "Kingstown",
    "WS": "Apia", "SM": "San Marino", "ST": "Sao Tome", "SA": "Riyadh", "SN": "Dakar", "CS": "Belgrade",
    "SC": "Victoria", "SL": "Freetown", "SG": "Singapore", "SK": "Bratislava", "SI": "Ljubljana",
    "SB": "Honiara", "SO": "Mogadishu", "ZA": "Pretoria", "ES": "Madrid", "LK": "Colombo", "SD": "Khartoum",
    "SR": "Paramaribo", "SJ": "Longyearbyen", "SZ": "Mbabane", "SE": "Stockholm", "CH": "Bern",
    "SY": "Damascus", "TW": "Taipei", "TJ": "Dushanbe", "TZ": "Dodoma", "TH": "Bangkok", "TG": "Lome",
    "TO": "Nuku'alofa", "TT": "Port of Spain", "TN": "Tunis", "TR": "Ankara", "TM": "Ashgabat",
    "TC": "Cockburn Town", "TV": "Funafuti", "UG": "Kampala", "UA": "Kyiv", "AE": "Abu Dhabi",
    "GB": "London", "US": "Washington, DC", "UY": "Montevideo", "UZ": "Tashkent", "VU": "Port Vila",
    "VA": "Vatican City", "VE": "Caracas", "VN": "Hanoi", "VI": "Charlotte Amalie", "WF": "Mata-Utu",
    "EH": "El Aaiun", "YE": "Sanaa", "ZM": "Lusaka", "ZW": "Harare",
}

# Time-zone cities that are the capital under another spelling.
TZ_CITY = {
    "Pago Pago": "Pacific/Pago_Pago", "Saint John's": "America/Antigua", "Nassau": "America/Nassau",
    "Hamilton": "Atlantic/Bermuda", "Road Town": "America/Tortola", "Bandar Seri Begawan": "Asia/Brunei",
    "George Town": "America/Cayman", "Flying Fish Cove": "Indian/Christmas", "West Island": "Indian/Cocos",
    "Avarua": "Pacific/Rarotonga", "San Jose": "America/Costa_Rica", "Roseau": "America/Dominica",
    "Torshavn": "Atlantic/Faroe", "Papeete": "Pacific/Tahiti", "Saint George's": "America/Grenada",
    "Basse-Terre": "America/Guadeloupe", "Hagatna": "Pacific/Guam", "Guatemala": "America/Guatemala",
    "Saint Peter Port": "Europe/Guernsey", "Saint Helier": "Europe/Jersey", "Kuwait": "Asia/Kuwait",
    "Fort-de-France": "America/Martinique", "Mamoudzou": "Indian/Mayotte", "Mexico City": "America/Mexico_City",
    "Monaco": "Europe/Monaco", "Plymouth": "America/Montserrat", "Willemstad": "America/Curacao",
    "Niamey": "Africa/Niamey", "Alofi": "Pacific/Niue", "Kingston": None, "Saipan": "Pacific/Saipan",
    "Panama": "America/Panama", "Saint-Denis": "Indian/Reunion", "Jamestown": "Atlantic/St_Helena",
    "Basseterre": "America/St_Kitts", "Castries": "America/St_Lucia", "Saint-Pierre": "America/Miquelon",
    "Kingstown": "America/St_Vincent", "San Marino": "Europe/San_Marino", "Sao Tome": "Africa/Sao_Tome",
    "Victoria": "Indian/Mahe", "Singapore": "Asia/Singapore", "Honiara": "Pacific/Guadalcanal",
    "Port of Spain": "America/Port_of_Spain", "Cockburn Town": "America/Grand_Turk",
    "Funafuti": "Pacific/Funafuti", "Charlotte Amalie": "America/St_Thomas", "Mata-Utu": "Pacific/Wallis",
    "El Aaiun": "Africa/El_Aaiun", "Nuku'alofa": "Pacific/Tongatapu", "Vatican City": "Europe/Vatican",
    "Gibraltar": "Europe/Gibraltar", "Djibouti": "Africa/Djibouti", "Majuro": "Pacific/Majuro",
    "Male": "Indian/Maldives", "Port Louis": "Indian/Mauritius", "Yaren": "Pacific/Nauru",
    "Noumea": "Pacific/Noumea", "Port Moresby": "Pacific/Port_Moresby", "Apia": "Pacific/Apia",
    "Longyearbyen": "Arctic/Longyearbyen", "Tarawa": "Pacific/Tarawa", "Port Vila": "Pacific/Efate",
    "Stanley": "Atlantic/Stanley", "Palikir": None, "Ngerulmud": None,
    "Suva": "Pacific/Fiji", "Cayenne": "America/Cayenne", "Nuuk": "America/Nuuk",
    "Reykjavik": "Atlantic/Reykjavik", "Praia": "Atlantic/Cape_Verde", "Moroni": "Indian/Comoro",
    "Luxembourg": "Europe/Luxembourg", "Asuncion": "America/Asuncion", "Bogota": "America/Bogota",
    "Yaounde": None, "Brasilia": None, "Kyiv": "Europe/Kyiv", "Ulaanbaatar": "Asia/Ulaanbaatar",
    "Astana": None, "Hanoi": None, "Sanaa": None, "Jerusalem": "Asia/Jerusalem",
    "Tirana": "Europe/Tirane", "Andorra la Vella": "Europe/Andorra", "The Valley": "America/Anguilla",
    "Oranjestad": "America/Aruba", "Manama": "Asia/Bahrain", "Bridgetown": "America/Barbados",
    "N'Djamena": "Africa/Ndjamena", "San Salvador": "America/El_Salvador", "Georgetown": "America/Guyana",
    "Valletta": "Europe/Malta", "Doha": "Asia/Qatar", "Belgrade": "Europe/Belgrade",
    "San Juan": "America/Puerto_Rico",
}
# Capitals whose name is shared by a time zone city elsewhere (Kingston).
TZ_BY_COUNTRY = {"JM": "America/Jamaica", "NF": "Pacific/Norfolk"}

# The four rows published with the design.
GIVEN = {
    "Afghanistan": ("af", "af", "afg", 33.0, 65.0, "Kabul", 34.5309, 69.1368, 1807),
    "Algeria": ("ag", "dz", "dza", 28.0, 3.0, "Algiers", 36.7658, 3.0319, 0),
    "Netherlands": ("nl", "nl", "nld", 52.5, 5.75, "Amsterdam", 52.373, 4.8948, -1),
    "United States": ("us", "us", "usa", 38.0, -97.0, "Washington, DC", 38.9051, -77.0162, 2),
}


def parse_coord(s):
    m = re.match(r"([+-]\d+)([+-]\d+)$", s)
    def conv(t, degdigits):
        sign = -1 if t[0] == "-" else 1
        d = t[1:]
        deg = int(d[:degdigits]); rest = d[degdigits:]
        mins = int(rest[:2]); secs = int(rest[2:4]) if len(rest) >= 4 else 0
        return sign * (deg + mins / 60 + secs / 3600)
    return conv(m.group(1), 2), conv(m.group(2), 3)


def main():
    iso1 = json.load(open("/usr/share/iso-codes/json/iso_3166-1.json"))["3166-1"]
    iso3 = json.load(open("/usr/share/iso-codes/json/iso_3166-3.json"))["3166-3"]
    by2 = {e["alpha_2"]: e for e in iso1}
    for e in iso3:
        if e["alpha_3"] in ("ANT", "SCG"):
            by2[e["alpha_2"]] = e
    byname = {}
    for e in iso1:
        for k in ("name", "common_name", "official_name"):
            if k in e:
                byname[e[k]] = e["alpha_2"]
    fips = {}
    for c in ET.parse(sys.argv[1]).iter("country"):
        iso = c.findtext("iso-code")
        # The first two-letter code (territories also carry US-state style codes).
        codes = [t for f in c.findall("fips-code") for t in re.split(r"[|, ]+", f.text or "")]
        codes = [t for t in codes if re.fullmatch(r"[A-Z]{2}", t)]
        if iso and codes and iso not in fips:
            fips[iso] = codes[0]
    tz = {}
    tzcc = {}
    for line in open("/usr/share/zoneinfo/zone.tab", encoding="utf-8"):
        if line.startswith("#"):
            continue
        p = line.rstrip("\n").split("\t")
        tz[p[2]] = parse_coord(p[1])
        tzcc[p[2]] = p[0]

    rows = []
    for name in NAMES:
        a2 = ALIAS.get(name) or byname.get(name)
        if not a2:
            sys.exit("no ISO code for " + name)
        e = by2[a2]
        cap = CAPITALS[a2]
        if name in GIVEN:
            g = GIVEN[name]
            rows.append((name,) + g + (True, True, True, "design"))
            continue
        zone = TZ_BY_COUNTRY.get(a2) or TZ_CITY.get(cap, "")
        if zone == "":
            # A zone of the country named after the capital itself.
            key = cap.replace(" ", "_").replace("'", "")
            zone = next((z for z in tz if z.split("/")[-1] == key and tzcc[z] == a2), None)
        capLat = capLong = math.nan
        src = "none"
        if zone and zone in tz:
            capLat, capLong = tz[zone]
            src = "tzdata " + zone
        rows.append((name, fips.get(a2, "").lower(), a2.lower(), e["alpha_3"].lower(), math.nan, math.nan,
                     cap, capLat, capLong, 0, False, not math.isnan(capLat), False, src))

    out = sys.stdout
    out.write("// The table of countries and capitals. Generated by mapkit/countries/make_countries.py;\n")
    out.write("// sources and licences in mapkit/countries/SOURCES.md. A value without a source is NaN\n")
    out.write("// (coordinates) or 0 with its flag cleared (elevation).\n")
    out.write('#include "mapkit/PYX_geomap.h"\n\n#include <limits>\n\nnamespace PYX_geomap {\n\nnamespace {\n')
    out.write("constexpr double U = std::numeric_limits<double>::quiet_NaN();\n")
    out.write("// Per row: country position, capital position, capital elevation known.\n")
    out.write("struct TKnown {\n    bool Pos, CapPos, Elev;\n};\n")
    out.write("constexpr std::array<TKnown, NumCountries> kKnown = {{\n")
    for r in rows:
        out.write("    {%s, %s, %s},\n" % tuple("true" if v else "false" for v in r[10:13]))
    out.write("}};\n} // namespace\n\n")
    def num(v):
        return "U" if math.isnan(v) else repr(round(v, 4))
    def s(v):
        return '"' + v.replace('"', '\\"') + '"'
    out.write("const std::array<TCountryRecord, NumCountries> CountryData = {{\n")
    for r in rows:
        out.write("    {%s, %s, %s, %s, %s, %s, %s, %s, %s, %d}, // %s\n" % (
            s(r[0]), s(r[1]), s(r[2]), s(r[3]), num(r[4]), num(r[5]), s(r[6]), num(r[7]), num(r[8]), r[9], r[13]))
    out.write("}};\n\n")
    out.write("bool CountryPosKnown(int32_t Index) noexcept\n{\n    return Index >= 0 && Index < NumCountries && kKnown[static_cast<size_t>(Index)].Pos;\n}\n\n")
    out.write("bool CapitalPosKnown(int32_t Index) noexcept\n{\n    return Index >= 0 && Index < NumCountries && kKnown[static_cast<size_t>(Index)].CapPos;\n}\n\n")
    out.write("bool CapitalElevationKnown(int32_t Index) noexcept\n{\n    return Index >= 0 && Index < NumCountries && kKnown[static_cast<size_t>(Index)].Elev;\n}\n\n")
    out.write("} // namespace PYX_geomap\n")
    missing = [r[0] for r in rows if not r[1]]
    nocap = [r[0] + " (" + r[6] + ")" for r in rows if math.isnan(r[7])]
    sys.stderr.write("rows %d; no FIPS: %s\nno capital position (%d): %s\n" % (len(rows), missing, len(nocap), "; ".join(nocap)))


main()
