/*
 * Makes up one recording at a time from a seed and a record index, and cuts the index keys out of
 * a finished record. GenerateRecord hashes seed and index with Mix, then takes the hash apart with
 * shifts and remainders to choose the fields; a second hash, made from the tape number, supplies
 * what the recordings of one tape share. No state is kept between records, so they can be made in
 * any order and come out the same each time. CutKey and KeyOf read only the stored bytes of a
 * record, so the fields must be filled before they are called.
 */
#include "catalogue_generator.h"

#include <cstdio>
#include <cstring>

namespace taplog::bench {

// Entry i names the fields of index i + 1 in the order in which CutKey copies them; change the two
// together.
const char* const kKeyExpressions[kIndexCount] = {"TAPENO+START+TITLE", "TITLE+TAPENO",
                                                  "CABINET+SHELF+TAPENO"};

namespace {

constexpr int kRecordingsPerTape = 4;
constexpr int kShelvesPerCabinet = 12;
constexpr uint32_t kTapesPerCabinet = 250;

// Takes the length from the array type, so a table can grow without a separate count; a plain
// pointer does not compile here.
template <size_t N>
constexpr uint32_t Count(const char* const (&)[N]) {
  return static_cast<uint32_t>(N);
}

// SkewedPick favores low positions, so the series at the front get far more episodes than those at
// the end.
const char* const kSeries[] = {
    "STAR TREK", "DOCTOR WHO", "MONTY PYTHON'S FLYING CIRCUS", "FAWLTY TOWERS",
    "THE TWILIGHT ZONE", "M*A*S*H", "CHEERS", "BLAKE'S 7", "THE PRISONER", "COLUMBO",
    "HILL STREET BLUES", "MIAMI VICE", "DALLAS", "THE AVENGERS", "BLACKADDER",
    "YES MINISTER", "TWIN PEAKS", "THE X FILES", "HORIZON", "THE WORLD AT WAR",
    "LIFE ON EARTH", "THE SKY AT NIGHT", "OPEN UNIVERSITY", "TOP OF THE POPS",
    "THE MUPPET SHOW", "SESAME STREET", "THUNDERBIRDS", "CAPTAIN SCARLET", "THE GOODIES",
    "DAD'S ARMY", "PORRIDGE", "THE NEW STATESMAN", "RED DWARF", "THE SIMPSONS",
    "STAR TREK THE NEXT GENERATION", "STAR TREK DEEP SPACE NINE", "DOCTOR IN THE HOUSE",
    "THE BILL", "INSPECTOR MORSE", "PRIME SUSPECT", "ALL CREATURES GREAT AND SMALL",
    "THE SWEENEY", "MINDER", "THE PROFESSIONALS", "MAGNUM P.I.", "THE A-TEAM",
    "KNIGHT RIDER", "AIRWOLF", "QUANTUM LEAP", "BABYLON 5", "NORTHERN EXPOSURE",
    "NATIONAL GEOGRAPHIC", "NOVA", "WILDLIFE ON ONE", "THE TRIPODS", "BUCK ROGERS",
    "BATTLESTAR GALACTICA", "V", "THE OUTER LIMITS", "ALFRED HITCHCOCK PRESENTS"};

const char* const kAdjectives[] = {
    "LAST", "FIRST", "GREAT", "LONG", "DARK", "SILENT", "RED", "BLUE", "GOLDEN", "LOST",
    "SECRET", "WILD", "BROKEN", "HIDDEN", "FINAL", "BURNING", "FROZEN", "ENDLESS", "IRON",
    "SILVER", "BLACK", "WHITE", "LITTLE", "BIG", "DEADLY", "MIDNIGHT", "FORGOTTEN",
    "DANGEROUS", "STRANGE", "QUIET", "THIRD", "NAKED", "INVISIBLE", "MAGNIFICENT", "WRONG",
    "DEVIL'S", "ANGEL'S", "EMPEROR'S", "KING'S", "STRANGER'S"};

const char* const kNouns[] = {
    "EMPEROR", "HORIZON", "RIVER", "MOUNTAIN", "CITY", "NIGHT", "ROAD", "WIND", "WAR",
    "HEART", "SHADOW", "DREAM", "JOURNEY", "GAME", "MAN", "WOMAN", "SPY", "DETECTIVE",
    "ISLAND", "EXPRESS", "FALCON", "EAGLE", "TIGER", "DRAGON", "SUMMER", "WINTER",
    "KINGDOM", "EMPIRE", "FRONTIER", "BRIDGE", "TRAIN", "STORM", "SEA", "SKY", "STAR",
    "MOON", "SUN", "GARDEN", "HOUSE", "HOTEL", "PROMISE", "WITNESS", "AFFAIR", "ESCAPE",
    "CONSPIRACY", "MISSION", "LEGEND", "SECRET", "KISS", "MURDER"};

const char* const kPlaces[] = {
    "PARIS", "LONDON", "ROME", "NEW YORK", "TOKYO", "BERLIN", "CAIRO", "VENICE",
    "TEXAS", "CHINATOWN", "MARS", "THE NILE", "THE WEST", "THE NORTH", "THE APES",
    "THE DEEP", "ARABIA", "ALCATRAZ", "CASABLANCA", "MANHATTAN", "SHANGHAI",
    "THE JUNGLE", "THE DESERT", "MADRID", "VIENNA", "ATLANTIS", "TIME", "SPACE"};

const char* const kPeople[] = {
    "HUMPHREY BOGART", "INGRID BERGMAN", "CARY GRANT", "GRACE KELLY", "JAMES STEWART",
    "AUDREY HEPBURN", "JOHN WAYNE", "BETTE DAVIS", "CLARK GABLE", "VIVIEN LEIGH",
    "PAUL NEWMAN", "SOPHIA LOREN", "SEAN CONNERY", "JULIE ANDREWS", "MICHAEL CAINE",
    "MERYL STREEP", "ROBERT DE NIRO", "JACK NICHOLSON", "SIGOURNEY WEAVER", "HARRISON FORD"};

const char* const kDirectors[] = {
    "ALFRED HITCHCOCK", "JOHN FORD", "BILLY WILDER", "DAVID LEAN", "STANLEY KUBRICK",
    "AKIRA KUROSAWA", "FEDERICO FELLINI", "ORSON WELLES", "FRANK CAPRA", "HOWARD HAWKS",
    "STEVEN SPIELBERG", "RIDLEY SCOTT", "MICHAEL CURTIZ", "JOHN HUSTON", "FRITZ LANG"};

const char* const kStudios[] = {"MGM", "PARAMOUNT", "WARNER BROS", "UNIVERSAL", "COLUMBIA",
                                "20TH CENTURY FOX", "RKO", "EALING", "RANK", "BBC", "ITV",
                                "UNITED ARTISTS", "DISNEY", "HAMMER", "GAUMONT"};

// ENGLISH stands four times among ten entries, which gives it 40 percent of an even pick.
const char* const kLanguages[] = {"ENGLISH", "ENGLISH", "ENGLISH", "ENGLISH", "FRENCH",
                                  "GERMAN", "ITALIAN", "JAPANESE", "SPANISH", "SWEDISH"};

const char* const kRooms[] = {"LOU", "STU", "ATT", "BED", "CEL", "DEN", "HAL", "GAR"};

const char* const kPhrases[] = {
    "A STORY OF LOVE AND LOSS", "A DETECTIVE UNRAVELS A MURDER", "RECORDED OFF AIR",
    "TWO STRANGERS MEET ON A TRAIN", "A FAMILY SAGA OVER THREE GENERATIONS",
    "THE ADVENTURES OF A YOUNG SAILOR", "AN EPIC OF THE DESERT WAR", "CLASSIC COMEDY",
    "A HEIST GOES WRONG", "DOCUMENTARY ABOUT THE NATURAL WORLD", "LIVE CONCERT",
    "GOOD PICTURE, SOUND A LITTLE WEAK", "LAST TEN MINUTES MISSING", "WITH ADVERTS",
    "WIDESCREEN VERSION", "A SPY IS CAUGHT BETWEEN TWO SIDES"};

// The same arithmetic as one step of Random::Next, but without state: Mix(x) equals the first
// number from Random(x). Changing a constant changes every generated catalogue.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Euclid's algorithm; a result of 1 means that a and b share no factor.
uint32_t Gcd(uint32_t a, uint32_t b) {
  while (b != 0) {
    uint32_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// Rounds up, so a last tape that is only partly filled counts too: 1000 records need 250 tapes,
// 1001 need 251.
uint32_t TapeCount(const CatalogueShape& shape) {
  return (shape.records + kRecordingsPerTape - 1) / kRecordingsPerTape;
}

// Tape number of the recording: the tapes of the first load are visited in a
// scattered order (a multiplier prime to the tape count makes a permutation);
// later additions go on new tapes after the last one.
uint32_t TapeNumber(const CatalogueShape& shape, uint32_t index) {
  uint32_t group = index / kRecordingsPerTape;
  uint32_t tapes = TapeCount(shape);
  // With 1000 records, index 1000 is group 250 and goes on tape 251. For an empty catalogue each
  // group leaves here, before the remainders below could divide by zero.
  if (group >= tapes) return group + 1;
  uint32_t multiplier = 1;
  // With one or two tapes no remainder reaches 2, so the search below would never end; they keep
  // multiplier 1. From three tapes on it must end, as tapes - 1 is at least 2 and shares no factor
  // with tapes.
  if (tapes >= 3) {
    // For 250 tapes this gives 11, which is already prime to 250, so groups 0, 1 and 2 land on
    // tapes 8, 19 and 30.
    multiplier = 2654435761u % tapes;
    while (multiplier < 2 || Gcd(multiplier, tapes) != 1) multiplier = (multiplier + 1) % tapes;
  }
  // The product needs 64 bits, as two 32-bit factors can overflow; the remainder plus 1 stays
  // within 1 to tapes.
  return static_cast<uint32_t>((uint64_t{group} * multiplier + 7) % tapes) + 1;
}

// Rank skewed towards 0: a few entries are picked often, most rarely.
uint32_t SkewedPick(uint64_t random, uint32_t count) {
  // u lies in [0, 1), and squaring it pulls picks to the front: with count 2000, u = 0.5 gives
  // rank 500, so half of the picks fall in the first quarter. The final remainder keeps the rank
  // below count whatever the rounding.
  double u = static_cast<double>(random % 1000003) / 1000003.0;
  return static_cast<uint32_t>(u * u * count) % count;
}

// Of 100 kinds, 35 are series episodes, 25 popular films and 40 rarer titles. Further choices use
// rehashed values, so they do not follow from the kind.
std::string Title(uint64_t h, uint32_t tape) {
  uint32_t kind = static_cast<uint32_t>(h % 100);
  uint64_t r = Mix(h);
  char text[80];
  if (kind < 35) {  // a series episode: long shared prefixes
    const char* series = kSeries[SkewedPick(r, Count(kSeries))];
    std::snprintf(text, sizeof text, "%s %u", series, static_cast<unsigned>(Mix(r) % 400 + 1));
  } else if (kind < 60) {  // a popular film, recorded again and again
    // The 2000 ranks match 40 adjectives times 50 nouns, so each rank has its own pair: rank 41
    // takes adjective 1 and noun 1, THE FIRST HORIZON. If either table changes length, ranks may
    // share a title or pairs go unused.
    uint32_t film = SkewedPick(r, 2000);
    std::snprintf(text, sizeof text, "THE %s %s", kAdjectives[film % Count(kAdjectives)],
                  kNouns[(film / Count(kAdjectives)) % Count(kNouns)]);
  } else {  // a rarer title
    // The closing number runs from 0 to 55: up to 49 from the hash and up to 6 from the tape.
    uint64_t s = Mix(r);
    std::snprintf(text, sizeof text, "%s %s OF %s %u", kAdjectives[s % Count(kAdjectives)],
                  kNouns[(s >> 8) % Count(kNouns)], kPlaces[(s >> 16) % Count(kPlaces)],
                  static_cast<unsigned>((s >> 24) % 50 + tape % 7));
  }
  return text;
}

// Pads with leading spaces so that keys compared byte by byte sort by value: 9 comes before 10 at
// equal width. A value with more digits than width is not cut.
std::string RightJustified(uint64_t value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%*llu", width, static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

uint64_t Random::Next() {
  state += 0x9E3779B97F4A7C15ull;
  uint64_t x = state;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

void GenerateRecord(const CatalogueShape& shape, uint32_t index, TapeRecord& record) {
  // Callers may pass the same record again, and the loan, award and third description fields are
  // set only for some recordings, so old contents have to go first.
  record.Blank();
  // Multiplying the seed keeps catalogues apart: with a plain exclusive or, seed 1 with index 2
  // and seed 2 with index 1 would give the same hash.
  uint64_t h = Mix(shape.seed * 0x100000001B3ull ^ index);
  uint32_t tape = TapeNumber(shape, index);
  // Depends on the tape alone, so the four recordings of a tape agree on cabinet, shelf and speed.
  uint64_t tapeHash = Mix(shape.seed ^ (uint64_t{tape} << 20));
  uint32_t slot = index % kRecordingsPerTape;

  record.Set(FieldId::TAPENO, RightJustified(tape, 10));
  record.Set(FieldId::TITLE, Title(h, tape));
  // One-character codes go straight to the field's offset; here the remainder gives A to K.
  record.bytes[LayoutOf(FieldId::STARS).offset] = static_cast<char>('A' + h % 11);
  record.bytes[LayoutOf(FieldId::CATEGORY).offset] = static_cast<char>('A' + (h >> 8) % 26);
  record.bytes[LayoutOf(FieldId::RATE).offset] = "GP3RXN"[(h >> 16) % 6];
  record.bytes[LayoutOf(FieldId::ORIGIN).offset] = static_cast<char>('A' + (h >> 20) % 26);
  record.bytes[LayoutOf(FieldId::BW).offset] = (h >> 28) % 5 == 0 ? 'Y' : 'N';
  char cost[16];
  std::snprintf(cost, sizeof cost, "%7.2f", static_cast<double>((h >> 32) % 4000) / 100.0);
  record.Set(FieldId::COST, cost);
  record.Set(FieldId::CIRCA, std::to_string(1930 + (h >> 40) % 65));
  record.Set(FieldId::LANGUAGE, kLanguages[(h >> 44) % Count(kLanguages)]);
  record.bytes[LayoutOf(FieldId::SUBTITLES).offset] = (h >> 48) % 4 == 0 ? 'Y' : 'N';

  // The count follows the first load, not index, so later additions do not move existing tapes. A
  // million records make 250000 tapes and 1004 cabinets; the 4 added keeps the divisor above zero.
  uint32_t cabinets = TapeCount(shape) / kTapesPerCabinet + 4;
  uint32_t cabinet = static_cast<uint32_t>(tapeHash % cabinets);
  char place[16];
  // Cabinet 1003 becomes BED125: 1003 % 8 picks the room and 1003 / 8 the number. The last
  // remainder holds the number to three digits, so names repeat from cabinet 8000 on.
  std::snprintf(place, sizeof place, "%s%03u", kRooms[cabinet % Count(kRooms)],
                static_cast<unsigned>(cabinet / Count(kRooms) % 1000));
  record.Set(FieldId::CABINET, place);
  std::snprintf(place, sizeof place, "S%02u",
                static_cast<unsigned>((tapeHash >> 24) % kShelvesPerCabinet + 1));
  record.Set(FieldId::SHELF, place);
  if ((h >> 52) % 20 == 0) {
    record.Set(FieldId::LOANTO, kPeople[(h >> 56) % Count(kPeople)]);
    record.Set(FieldId::LOANDATE, "12/03/94");
  }
  record.Set(FieldId::TIMELEN, slot == 0 ? "01:45" : "00:50");
  record.bytes[LayoutOf(FieldId::SPEED).offset] = "ELS"[tapeHash % 3];
  // Slot 2 runs from 3000 to 4400, which leaves 100 before the next recording starts.
  record.Set(FieldId::START, RightJustified(slot * 1500, 5));
  record.Set(FieldId::ENDFOOT, RightJustified(slot * 1500 + 1400, 5));

  // A fresh hash for the text fields, so that they do not repeat the choices made from h.
  uint64_t t = Mix(h);
  std::string cast = std::string(kPeople[t % Count(kPeople)]) + ", " +
                     kPeople[(t >> 8) % Count(kPeople)];
  record.Set(FieldId::STARRING, cast);
  record.Set(FieldId::DIRECTOR, kDirectors[(t >> 16) % Count(kDirectors)]);
  record.Set(FieldId::STUDIO, kStudios[(t >> 24) % Count(kStudios)]);
  if ((t >> 32) % 10 == 0) record.Set(FieldId::AWARDS1, "ACADEMY AWARD, BEST PICTURE");
  record.Set(FieldId::DESC1, kPhrases[(t >> 40) % Count(kPhrases)]);
  record.Set(FieldId::DESC2, kPhrases[(t >> 48) % Count(kPhrases)]);
  // After the shift by 60 only four bits remain, just enough for the 16 phrases; a seventeenth
  // would never be picked here.
  if ((t >> 56) % 3 == 0) record.Set(FieldId::DESC3, kPhrases[(t >> 60) % Count(kPhrases)]);
}

// The lambda holds key by reference and moves it on after each copy, so the fields follow one
// another without gaps. No terminator is written, and a number other than 1 or 2 gives the cabinet
// key.
void CutKey(int indexNumber, const char* image, char* key) {
  auto put = [&key, image](FieldId field) {
    std::memcpy(key, image + LayoutOf(field).offset, LayoutOf(field).width);
    key += LayoutOf(field).width;
  };
  switch (indexNumber) {
    case 1:
      put(FieldId::TAPENO), put(FieldId::START), put(FieldId::TITLE);
      break;
    case 2:
      put(FieldId::TITLE), put(FieldId::TAPENO);
      break;
    default:
      put(FieldId::CABINET), put(FieldId::SHELF), put(FieldId::TAPENO);
      break;
  }
}

// The string is sized first because CutKey writes through a bare pointer; indexNumber must be 1 to
// 3, as it also selects the length.
std::string KeyOf(int indexNumber, const TapeRecord& record) {
  std::string key(kKeyLengths[indexNumber - 1], ' ');
  CutKey(indexNumber, record.bytes, key.data());
  return key;
}

}  // namespace taplog::bench
