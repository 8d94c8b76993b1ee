// The fixed tables the run builds at set-up. The location names keep five "&amp;" entries as
// plain text, exactly as the level text has always shown them.
#include "run/PlayerScriptPlatformer.h"

namespace vr {

// Holds six quotes, so valid indexes run from 0 to 5. The closing lines of the three tables hand
// out references, and assigning one to a vector field of the run record copies the strings, so
// changes to that field do not reach the table.
const std::vector<std::string>& PlayerScriptPlatformer::winningQuoteTable() {
    // Built on the first call and kept until the program ends, so a level reload does not build it
    // again and the returned reference stays valid.
    static const std::vector<std::string> quotes = {
        "Not all dreamers are winners, but all winners are dreamers.",
        "You're not obligated to win. You're obligated to keep trying.",
        "Winning means you're doing better than you've ever done before.",
        "It's the will to prepare to win that matters.",
        "A quitter never wins and a winner never quits.",
        "Imagination has a great deal to do with winning.",
    };
    return quotes;
}

// Holds 120 names, more than the 99 of kCharacterCount. Every character index from 0 to 98
// therefore has an entry here, but the size of one must not be used as the bound of the other.
const std::vector<std::string>& PlayerScriptPlatformer::playerNameTable() {
    // Position is the only key. "Luke" stands at both 1 and 29, so a search by name would find
    // just the first, and removing either one moves every later name down by one index.
    static const std::vector<std::string> names = {
        "Alice", "Luke", "Salaman", "Anuk", "Borg", "Bella", "Boxboy", "Chad", "Matteo", "Leon",
        "Emerson", "Kolby", "Jordon", "Jabari", "Terry", "Avery", "Shayne", "Braden", "Bowen",
        "Aditya", "Gianni", "Zain", "Lincoln", "Tavon", "Marcelo", "Kiku", "Tristin", "Brandon",
        "Jayson", "Luke", "Savion", "Cain", "Elias", "Logan", "Asher", "Braedon", "Aiden",
        "Payton", "Shelby", "Kegan", "Roger", "Cecil", "Lamar", "Arjun", "Samuel", "Augustus",
        "Adrien", "Shannon", "Micah", "Jonathan", "Donnell", "Jorden", "Latrell", "Cordell",
        "Harley", "Jesse", "Yousef", "Everardo", "Luther", "Semaj", "Kalob", "Markel",
        "Lawrence", "Jelani", "Dario", "Ali", "Kelly", "Jamal", "Jarred", "Micheal", "Rahul",
        "Dallin", "Mateo", "Artur", "Muhammad", "Aman", "Talon", "Mike", "Raekwon", "Tobias",
        "Clint", "Jajuan", "Dorien", "Herbert", "Adrian", "Jonathon", "Ryan", "Gavin",
        "Jamarcus", "River", "Christian", "Silas", "Chauncey", "Paul", "Cale", "Quentin",
        "Rolando", "Jedidiah", "Clay", "Ty", "Trevin", "Trevon", "Claudio", "Dontae", "Griffin",
        "Prince", "Nathan", "Glenn", "Ivan", "Barrett", "Jaquan", "Ben", "Daryl", "Kaden",
        "Abel", "Tahj", "Thaddeus", "Mordechai", "Cruz", "Sawyer",
    };
    return names;
}

// showTexts picks the place by ChosenCountry from the run's locationNames and writes it unchanged
// into the level text. If that field holds this table, index 1 with stored level 3 and progress 4
// of 10 reads "LEVEL: 3", then "Albania : 4/10" on the next line.
const std::vector<std::string>& PlayerScriptPlatformer::locationNameTable() {
    // Entries need not be countries or unique: "Cruise Ship" and "Satellite" are among them, and
    // "St Lucia" and "St. Lucia" are separate strings with indexes of their own. Keep the comma
    // after each entry when editing, because C++ joins neighbouring string literals into one,
    // which would lose a place and shift all those after it.
    static const std::vector<std::string> names = {
        "Afghanistan", "Albania", "Algeria", "Andorra", "Angola", "Anguilla",
        "Antigua & Barbuda", "Argentina", "Armenia", "Aruba", "Australia", "Austria",
        "Azerbaijan", "Bahamas", "Bahrain", "Bangladesh", "Barbados", "Belarus", "Belgium",
        "Belize", "Benin", "Bermuda", "Bhutan", "Bolivia", "Bosnia &amp; Herzegovina",
        "Botswana", "Brazil", "British Virgin Islands", "Brunei", "Bulgaria", "Burkina Faso",
        "Burundi", "Cambodia", "Cameroon", "Cape Verde", "Cayman Islands", "Chad", "Chile",
        "China", "Colombia", "Congo", "Cook Islands", "Costa Rica", "Cote D Ivoire", "Croatia",
        "Cruise Ship", "Cuba", "Cyprus", "Czech Republic", "Denmark", "Djibouti", "Dominica",
        "Dominican Republic", "Ecuador", "Egypt", "El Salvador", "Equatorial Guinea", "Estonia",
        "Ethiopia", "Falkland Islands", "Faroe Islands", "Fiji", "Finland", "France",
        "French Polynesia", "French West Indies", "Gabon", "Gambia", "Georgia", "Germany",
        "Ghana", "Gibraltar", "Greece", "Greenland", "Grenada", "Guam", "Guatemala", "Guernsey",
        "Guinea", "Guinea Bissau", "Guyana", "Haiti", "Honduras", "Hong Kong", "Hungary",
        "Iceland", "India", "Indonesia", "Iran", "Iraq", "Ireland", "Isle of Man", "Israel",
        "Italy", "Jamaica", "Japan", "Jersey", "Jordan", "Kazakhstan", "Kenya", "Kuwait",
        "Kyrgyz Republic", "Laos", "Latvia", "Lebanon", "Lesotho", "Liberia", "Libya",
        "Liechtenstein", "Lithuania", "Luxembourg", "Macau", "Macedonia", "Madagascar", "Malawi",
        "Malaysia", "Maldives", "Mali", "Malta", "Mauritania", "Mauritius", "Mexico", "Moldova",
        "Monaco", "Mongolia", "Montenegro", "Montserrat", "Morocco", "Mozambique", "Namibia",
        "Nepal", "Netherlands", "Netherlands Antilles", "New Caledonia", "New Zealand",
        "Nicaragua", "Niger", "Nigeria", "Norway", "Oman", "Pakistan", "Palestine", "Panama",
        "Papua New Guinea", "Paraguay", "Peru", "Philippines", "Poland", "Portugal",
        "Puerto Rico", "Qatar", "Reunion", "Romania", "Russia", "Rwanda",
        "Saint Pierre &amp; Miquelon", "Samoa", "San Marino", "Satellite", "Saudi Arabia",
        "Senegal", "Serbia", "Seychelles", "Sierra Leone", "Singapore", "Slovakia", "Slovenia",
        "South Africa", "South Korea", "Spain", "Sri Lanka", "St Kitts &amp; Nevis", "St Lucia",
        "St Vincent", "St. Lucia", "Sudan", "Suriname", "Swaziland", "Sweden", "Switzerland",
        "Syria", "Taiwan", "Tajikistan", "Tanzania", "Thailand", "Timor L'Este", "Togo", "Tonga",
        "Trinidad &amp; Tobago", "Tunisia", "Turkey", "Turkmenistan", "Turks &amp; Caicos",
        "Uganda", "Ukraine", "United Arab Emirates", "United Kingdom", "Uruguay", "Uzbekistan",
        "Venezuela", "Vietnam", "Virgin Islands (US)", "Yemen", "Zambia", "Zimbabwe",
    };
    return names;
}

}  // namespace vr
