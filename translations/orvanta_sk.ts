<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sk_SK">
<context>
    <name>Compass</name>
    <message>
        <source>N</source>
        <translation>S</translation>
    </message>
    <message>
        <source>NNE</source>
        <translation>SSV</translation>
    </message>
    <message>
        <source>NE</source>
        <translation>SV</translation>
    </message>
    <message>
        <source>ENE</source>
        <translation>VSV</translation>
    </message>
    <message>
        <source>E</source>
        <translation>V</translation>
    </message>
    <message>
        <source>ESE</source>
        <translation>VJV</translation>
    </message>
    <message>
        <source>SE</source>
        <translation>JV</translation>
    </message>
    <message>
        <source>SSE</source>
        <translation>JJV</translation>
    </message>
    <message>
        <source>S</source>
        <translation>J</translation>
    </message>
    <message>
        <source>SSW</source>
        <translation>JJZ</translation>
    </message>
    <message>
        <source>SW</source>
        <translation>JZ</translation>
    </message>
    <message>
        <source>WSW</source>
        <translation>ZJZ</translation>
    </message>
    <message>
        <source>W</source>
        <translation>Z</translation>
    </message>
    <message>
        <source>WNW</source>
        <translation>ZSZ</translation>
    </message>
    <message>
        <source>NW</source>
        <translation>SZ</translation>
    </message>
    <message>
        <source>NNW</source>
        <translation>SSZ</translation>
    </message>
</context>
<context>
    <name>History</name>
    <message>
        <source>No record</source>
        <translation>Bez záznamu</translation>
    </message>
    <message>
        <source>Rain per hour</source>
        <translation>Zrážky za hodinu</translation>
    </message>
    <message>
        <source>Rain per day</source>
        <translation>Zrážky za deň</translation>
    </message>
    <message>
        <source>Total (mm)</source>
        <translation>Spolu (mm)</translation>
    </message>
    <message>
        <source>Total (in)</source>
        <translation>Spolu (in)</translation>
    </message>
    <message>
        <source>no readings</source>
        <translation>žiadne merania</translation>
    </message>
    <message>
        <source>min %1 (%2) · max %3 (%4) · mean %5</source>
        <translation>min %1 (%2) · max %3 (%4) · priemer %5</translation>
    </message>
    <message>
        <source>total %1</source>
        <translation>spolu %1</translation>
    </message>
    <message>
        <source>mostly from %1</source>
        <translation>najčastejšie z %1</translation>
    </message>
    <message>
        <source>Last 24 hours</source>
        <translation>Posledných 24 hodín</translation>
    </message>
    <message>
        <source>Last 7 days</source>
        <translation>Posledných 7 dní</translation>
    </message>
    <message>
        <source>Last 30 days</source>
        <translation>Posledných 30 dní</translation>
    </message>
    <message>
        <source>Last year</source>
        <translation>Posledný rok</translation>
    </message>
    <message>
        <source>Dates</source>
        <translation>Dátumy</translation>
    </message>
    <message>
        <source>The history cannot be read: %1</source>
        <translation>Históriu nemožno prečítať: %1</translation>
    </message>
    <message>
        <source>No readings yet</source>
        <translation>Zatiaľ žiadne merania</translation>
    </message>
    <message>
        <source>No readings in this range</source>
        <translation>V tomto rozsahu nie sú merania</translation>
    </message>
    <message>
        <source>Outdoor temperature</source>
        <translation>Vonkajšia teplota</translation>
    </message>
    <message>
        <source>Indoor temperature</source>
        <translation>Vnútorná teplota</translation>
    </message>
    <message>
        <source>Outdoor humidity</source>
        <translation>Vonkajšia vlhkosť</translation>
    </message>
    <message>
        <source>Indoor humidity</source>
        <translation>Vnútorná vlhkosť</translation>
    </message>
    <message>
        <source>Relative pressure</source>
        <translation>Relatívny tlak</translation>
    </message>
    <message>
        <source>Wind speed</source>
        <translation>Rýchlosť vetra</translation>
    </message>
    <message>
        <source>Wind gust</source>
        <translation>Nárazy vetra</translation>
    </message>
    <message>
        <source>Wind direction</source>
        <translation>Smer vetra</translation>
    </message>
    <message>
        <source>Rain</source>
        <translation>Zrážky</translation>
    </message>
    <message>
        <source>d MMM</source>
        <comment>date format: a day on the time axis</comment>
        <translation>d. MMM</translation>
    </message>
    <message>
        <source>MMM yyyy</source>
        <comment>date format: a month on the time axis</comment>
        <translation>MMM yyyy</translation>
    </message>
    <message>
        <source>d MMM yyyy HH:mm</source>
        <comment>date format: a moment</comment>
        <translation>d. MMM yyyy HH:mm</translation>
    </message>
    <message>
        <source>Rain per month</source>
        <translation>Zrážky za mesiac</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Spolu</translation>
    </message>
    <message>
        <source>Dew point</source>
        <translation>Rosný bod</translation>
    </message>
    <message>
        <source>Wind chill</source>
        <translation>Ochladenie vetrom</translation>
    </message>
    <message>
        <source>Heat index</source>
        <translation>Tepelný index</translation>
    </message>
    <message>
        <source>Feels like</source>
        <translation>Pocitová teplota</translation>
    </message>
    <message>
        <source>Solar radiation</source>
        <translation>Slnečné žiarenie</translation>
    </message>
    <message>
        <source>UV index</source>
        <translation>UV index</translation>
    </message>
    <message>
        <source>Weather history</source>
        <translation>História počasia</translation>
    </message>
    <message>
        <source>Made %1</source>
        <translation>Vytvorené %1</translation>
    </message>
</context>
<context>
    <name>HistoryChartView</name>
    <message>
        <source>From %1: %2 % of the readings</source>
        <translation>Z %1: %2 % meraní</translation>
    </message>
    <message>
        <source>%1
Rain: %2</source>
        <translation>%1
Zrážky: %2</translation>
    </message>
    <message>
        <source>%1
No record</source>
        <translation>%1
Bez záznamu</translation>
    </message>
    <message>
        <source>no reading</source>
        <translation>bez merania</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 až %2</translation>
    </message>
</context>
<context>
    <name>HistoryWindow</name>
    <message>
        <source>History</source>
        <translation>História</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Teplota</translation>
    </message>
    <message>
        <source>Humidity</source>
        <translation>Vlhkosť</translation>
    </message>
    <message>
        <source>Pressure</source>
        <translation>Tlak</translation>
    </message>
    <message>
        <source>Wind</source>
        <translation>Vietor</translation>
    </message>
    <message>
        <source>Wind direction</source>
        <translation>Smer vetra</translation>
    </message>
    <message>
        <source>Rain</source>
        <translation>Zrážky</translation>
    </message>
    <message>
        <source>24 hours</source>
        <translation>24 hodín</translation>
    </message>
    <message>
        <source>7 days</source>
        <translation>7 dní</translation>
    </message>
    <message>
        <source>30 days</source>
        <translation>30 dní</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Rok</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Od</translation>
    </message>
    <message>
        <source>to</source>
        <translation>do</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Zobraziť</translation>
    </message>
    <message>
        <source>Whole range</source>
        <translation>Celý rozsah</translation>
    </message>
    <message>
        <source>Back to the whole range (double click or Home on the chart)</source>
        <translation>Späť na celý rozsah (dvojklik alebo Home v grafe)</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Načítava sa…</translation>
    </message>
    <message>
        <source>Wheel: zoom · drag: zoom to a stretch · right drag: pan · double click: whole range</source>
        <translation>Koliesko: priblíženie · ťahanie: priblížiť úsek · ťahanie pravým: posun · dvojklik: celý rozsah</translation>
    </message>
    <message>
        <source>The history cannot be read</source>
        <translation>Históriu nemožno prečítať</translation>
    </message>
    <message>
        <source>No readings yet</source>
        <translation>Zatiaľ žiadne merania</translation>
    </message>
    <message>
        <source>The charts fill in as the station&apos;s readings are archived.</source>
        <translation>Grafy sa naplnia, keď sa merania stanice uložia do archívu.</translation>
    </message>
    <message>
        <source>No readings in this range</source>
        <translation>V tomto rozsahu nie sú merania</translation>
    </message>
    <message>
        <source>Pick another range or two dates.</source>
        <translation>Vyberte iný rozsah alebo dva dátumy.</translation>
    </message>
    <message>
        <source>Minimum: %1</source>
        <translation>Minimum: %1</translation>
    </message>
    <message>
        <source>Maximum: %1</source>
        <translation>Maximum: %1</translation>
    </message>
    <message>
        <source>Mean: %1</source>
        <translation>Priemer: %1</translation>
    </message>
    <message>
        <source>Rain in this range</source>
        <translation>Zrážky v tomto rozsahu</translation>
    </message>
    <message>
        <source>Wind mostly from</source>
        <translation>Vietor najčastejšie z</translation>
    </message>
    <message>
        <source>%1 (%2 % of the readings)</source>
        <translation>%1 (%2 % meraní)</translation>
    </message>
    <message>
        <source>Readings: %1</source>
        <translation>Merania: %1</translation>
    </message>
    <message>
        <source>Last hour: %1</source>
        <translation>Posledná hodina: %1</translation>
    </message>
    <message>
        <source>Today: %1</source>
        <translation>Dnes: %1</translation>
    </message>
    <message>
        <source>This month: %1</source>
        <translation>Tento mesiac: %1</translation>
    </message>
    <message>
        <source>Feels like</source>
        <translation>Pocitová teplota</translation>
    </message>
    <message>
        <source>Solar radiation</source>
        <translation>Slnečné žiarenie</translation>
    </message>
    <message>
        <source>UV index</source>
        <translation>UV index</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Koniec</translation>
    </message>
    <message>
        <source>Orvanta</source>
        <translation>Orvanta</translation>
    </message>
    <message>
        <source>USB is not connected.</source>
        <translation>USB nie je pripojené.</translation>
    </message>
    <message>
        <source>USB is not connected: the station is there, but this user may not open it (error %1).
The udev rule 60-orvanta.rules gives access (see the README), then plug the station in again.</source>
        <translation>USB nie je pripojené: stanica je pripojená, ale tento používateľ ju nesmie otvoriť (chyba %1).
Prístup dáva pravidlo udev 60-orvanta.rules (pozri README), potom stanicu znova pripojte.</translation>
    </message>
    <message>
        <source>USB is not connected: the station could not be opened (error %1).</source>
        <translation>USB nie je pripojené: stanicu sa nepodarilo otvoriť (chyba %1).</translation>
    </message>
    <message>
        <source>The station is connected but gave no reading this time.</source>
        <translation>Stanica je pripojená, ale tentoraz nedala žiadne údaje.</translation>
    </message>
    <message>
        <source>Out T: </source>
        <translation>Vonk. T: </translation>
    </message>
    <message>
        <source>In T: </source>
        <translation>Vnút. T: </translation>
    </message>
    <message>
        <source>Out H: </source>
        <translation>Vonk. V: </translation>
    </message>
    <message>
        <source>In H: </source>
        <translation>Vnút. V: </translation>
    </message>
    <message>
        <source>Pressure: </source>
        <translation>Tlak: </translation>
    </message>
    <message>
        <source>Loading time: </source>
        <translation>Čas načítania: </translation>
    </message>
    <message>
        <source>Wind direct:   </source>
        <translation>Smer vetra:     </translation>
    </message>
    <message>
        <source>Rain:              </source>
        <translation>Zrážky:            </translation>
    </message>
    <message>
        <source>  [mm/month]</source>
        <translation>  [mm/mesiac]</translation>
    </message>
    <message>
        <source>  [in/month]</source>
        <translation>  [in/mesiac]</translation>
    </message>
    <message>
        <source>Latitude:    </source>
        <translation>Šírka:        </translation>
    </message>
    <message>
        <source>Longitude: </source>
        <translation>Dĺžka:      </translation>
    </message>
    <message>
        <source>Time Zone: </source>
        <translation>Časové pásmo: </translation>
    </message>
    <message>
        <source>Sun Position at this Moment:</source>
        <translation>Poloha Slnka v tejto chvíli:</translation>
    </message>
    <message>
        <source>Azimut:  </source>
        <translation>Azimut:  </translation>
    </message>
    <message>
        <source> [degree]</source>
        <translation> [stupňov]</translation>
    </message>
    <message>
        <source>Altitude: </source>
        <translation>Výška:    </translation>
    </message>
    <message>
        <source>Day Length: </source>
        <translation>Dĺžka dňa: </translation>
    </message>
    <message>
        <source>Noontime:    </source>
        <translation>Poludnie:     </translation>
    </message>
    <message>
        <source>Y2K:             </source>
        <translation>Dni od 2000: </translation>
    </message>
    <message>
        <source>settings.txt could not be read and is kept as it is: %1</source>
        <translation>settings.txt sa nedal prečítať a ostáva nezmenený: %1</translation>
    </message>
    <message>
        <source>Orvanta cannot save its files</source>
        <translation>Orvanta nemôže ukladať svoje súbory</translation>
    </message>
    <message>
        <source>Files are not being saved</source>
        <translation>Súbory sa neukladajú</translation>
    </message>
    <message>
        <source>Outdoor sensors: contact lost</source>
        <translation>Vonkajšie snímače: spojenie stratené</translation>
    </message>
    <message>
        <source>no reading</source>
        <translation>bez údajov</translation>
    </message>
    <message>
        <source>no contact</source>
        <translation>bez spojenia</translation>
    </message>
    <message>
        <source>not measured</source>
        <translation>nemerané</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Súbor</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Nastavenia</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Pomocník</translation>
    </message>
    <message>
        <source>&amp;Notice</source>
        <translation>&amp;Upozornenie</translation>
    </message>
    <message>
        <source>&amp;Panel</source>
        <translation>&amp;Panel</translation>
    </message>
    <message>
        <source>&amp;Hide</source>
        <translation>&amp;Skryť</translation>
    </message>
    <message>
        <source>&amp;Settings…</source>
        <translation>&amp;Nastavenia…</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Uložiť</translation>
    </message>
    <message>
        <source>Show &amp;window</source>
        <translation>&amp;Zobraziť okno</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Ukončiť</translation>
    </message>
    <message>
        <source>Weather station monitor</source>
        <translation>Monitor meteostanice</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Verzia %1</translation>
    </message>
    <message>
        <source>© 2026 the Orvanta developers</source>
        <translation>© 2026 vývojári Orvanty</translation>
    </message>
    <message>
        <source>Free software under the GNU General Public License, version 3 or later.</source>
        <translation>Slobodný softvér pod licenciou GNU General Public License, verzie 3 alebo novšej.</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Zavrieť</translation>
    </message>
    <message>
        <source>OUTDOOR</source>
        <translation>VONKU</translation>
    </message>
    <message>
        <source>INDOOR</source>
        <translation>VNÚTRI</translation>
    </message>
    <message>
        <source>Storm warning</source>
        <translation>Varovanie pred búrkou</translation>
    </message>
    <message>
        <source>The air pressure is falling fast: a storm may be on its way.</source>
        <translation>Tlak vzduchu rýchlo klesá: môže prísť búrka.</translation>
    </message>
    <message>
        <source>Reading the station&apos;s history: %1 %</source>
        <translation>Čítam históriu stanice: %1 %</translation>
    </message>
    <message>
        <source>History: %1 %</source>
        <translation>História: %1 %</translation>
    </message>
    <message>
        <source>Orvanta started a new archive</source>
        <translation>Orvanta začala nový archív</translation>
    </message>
    <message>
        <source>Rain today: %1   this month: %2</source>
        <translation>Zrážky dnes: %1   tento mesiac: %2</translation>
    </message>
    <message>
        <source>His&amp;tory…</source>
        <translation>&amp;História…</translation>
    </message>
    <message>
        <source>Wind: </source>
        <translation>Vietor: </translation>
    </message>
    <message>
        <source>Simulated weather station</source>
        <translation>Simulovaná meteostanica</translation>
    </message>
    <message>
        <source>The readings are simulated: Orvanta runs on its simulated station and reads no weather station by USB. Files are written and readings uploaded as with a real station.</source>
        <translation>Údaje sú simulované: Orvanta beží na svojej simulovanej stanici a nečíta žiadnu meteostanicu cez USB. Súbory sa zapisujú a údaje odosielajú ako so skutočnou stanicou.</translation>
    </message>
    <message>
        <source>Weather station</source>
        <translation>Meteostanica</translation>
    </message>
    <message>
        <source>Orvanta reads the weather station by USB; the latest reading was taken at %1.</source>
        <translation>Orvanta číta meteostanicu cez USB; posledné údaje boli načítané o %1.</translation>
    </message>
    <message>
        <source>Hide &amp;window</source>
        <translation>&amp;Skryť okno</translation>
    </message>
    <message>
        <source>&amp;About Orvanta</source>
        <translation>&amp;O programe Orvanta</translation>
    </message>
    <message>
        <source>About Orvanta</source>
        <translation>O programe Orvanta</translation>
    </message>
    <message>
        <source>Solar:             </source>
        <translation>Slnko:             </translation>
    </message>
    <message>
        <source>  [W/m²]   UV: </source>
        <translation>  [W/m²]   UV: </translation>
    </message>
    <message>
        <source>Solar: </source>
        <translation>Slnko: </translation>
    </message>
    <message>
        <source>UV: </source>
        <translation>UV: </translation>
    </message>
    <message>
        <source>Station: %1</source>
        <translation>Stanica: %1</translation>
    </message>
</context>
<context>
    <name>Panel</name>
    <message>
        <source>Orvanta panel</source>
        <translation>Panel Orvanta</translation>
    </message>
    <message>
        <source>Out T:</source>
        <translation>Von T:</translation>
    </message>
    <message>
        <source>Out H:</source>
        <translation>Von V:</translation>
    </message>
    <message>
        <source>In  T:</source>
        <translation>Dnu T:</translation>
    </message>
    <message>
        <source>In  H:</source>
        <translation>Dnu V:</translation>
    </message>
    <message>
        <source>Pressure:</source>
        <translation>Tlak:</translation>
    </message>
    <message>
        <source>Rel.:</source>
        <translation>Rel.:</translation>
    </message>
    <message>
        <source>Abs.:</source>
        <translation>Abs.:</translation>
    </message>
    <message>
        <source>Wind:</source>
        <translation>Vietor:</translation>
    </message>
    <message>
        <source>Sun: %1  UV: %2</source>
        <translation>Slnko: %1  UV: %2</translation>
    </message>
</context>
<context>
    <name>settings</name>
    <message>
        <source>General settings</source>
        <translation>Všeobecné</translation>
    </message>
    <message>
        <source>[m.a.s.l.]</source>
        <translation>[m n. m.]</translation>
    </message>
    <message>
        <source>[minutes]</source>
        <translation>[minúty]</translation>
    </message>
    <message>
        <source>[hour]</source>
        <translation>[hodiny]</translation>
    </message>
    <message>
        <source>Graphics</source>
        <translation>Vzhľad</translation>
    </message>
    <message>
        <source>Panel</source>
        <translation>Panel</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farba</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Sieť</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>Otvoriť obrázok</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Nastavenia</translation>
    </message>
    <message>
        <source>Alti&amp;tude:</source>
        <translation>Nadm. &amp;výška:</translation>
    </message>
    <message>
        <source>&amp;Reading Time:</source>
        <translation>&amp;Interval čítania:</translation>
    </message>
    <message>
        <source>&amp;Latitude:</source>
        <translation>Zem. &amp;šírka:</translation>
    </message>
    <message>
        <source>[° north, -90 to 90]</source>
        <translation>[° sever, -90 až 90]</translation>
    </message>
    <message>
        <source>Lon&amp;gitude:</source>
        <translation>Zem. &amp;dĺžka:</translation>
    </message>
    <message>
        <source>[° east, -180 to 180]</source>
        <translation>[° východ, -180 až 180]</translation>
    </message>
    <message>
        <source>Time &amp;Zone:</source>
        <translation>&amp;Časové pásmo:</translation>
    </message>
    <message>
        <source>Start at log&amp;in</source>
        <translation>Spustiť pri prihlá&amp;sení</translation>
    </message>
    <message>
        <source>Automatic (told from the station)</source>
        <translation>Automaticky (podľa stanice)</translation>
    </message>
    <message>
        <source>16-byte records</source>
        <translation>16-bajtové záznamy</translation>
    </message>
    <message>
        <source>20-byte records (light and UV sensor)</source>
        <translation>20-bajtové záznamy (snímač svetla a UV)</translation>
    </message>
    <message>
        <source>Station t&amp;ype:</source>
        <translation>&amp;Typ stanice:</translation>
    </message>
    <message>
        <source>Li&amp;ght to W/m²:</source>
        <translation>Svetlo na W/&amp;m²:</translation>
    </message>
    <message>
        <source>[W/m² per lux]</source>
        <translation>[W/m² na lux]</translation>
    </message>
    <message>
        <source>&amp;Background:</source>
        <translation>Poz&amp;adie:</translation>
    </message>
    <message>
        <source>Ope&amp;n…</source>
        <translation>Ot&amp;voriť…</translation>
    </message>
    <message>
        <source>St&amp;yle:</source>
        <translation>Š&amp;týl:</translation>
    </message>
    <message>
        <source>&amp;Text Color:</source>
        <translation>Farba &amp;textu:</translation>
    </message>
    <message>
        <source>&amp;Panel Color:</source>
        <translation>Farba pa&amp;nelu:</translation>
    </message>
    <message>
        <source>Opac&amp;ity Panel:</source>
        <translation>&amp;Krytie panelu:</translation>
    </message>
    <message>
        <source>&amp;No Proxy</source>
        <translation>&amp;Bez proxy</translation>
    </message>
    <message>
        <source>Set &amp;Http Proxy:</source>
        <translation>Použiť &amp;HTTP proxy:</translation>
    </message>
    <message>
        <source>Server Pro&amp;xy HTTP:</source>
        <translation>HTTP pro&amp;xy server:</translation>
    </message>
    <message>
        <source>Po&amp;rt:</source>
        <translation>Po&amp;rt:</translation>
    </message>
    <message>
        <source>&amp;Web Server:</source>
        <translation>&amp;Webový server:</translation>
    </message>
    <message>
        <source>Access Co&amp;de:</source>
        <translation>Prístupový &amp;kód:</translation>
    </message>
    <message>
        <source>Web &amp;Picture:</source>
        <translation>W&amp;ebový obrázok:</translation>
    </message>
    <message>
        <source>&amp;Send readings to the project server</source>
        <translation>Posielať &amp;merania na server projektu</translation>
    </message>
    <message>
        <source>Station Na&amp;me:</source>
        <translation>&amp;Názov stanice:</translation>
    </message>
    <message>
        <source>Station &amp;Key:</source>
        <translation>Kľúč s&amp;tanice:</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>&amp;Použiť</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Zrušiť</translation>
    </message>
    <message>
        <source>The altitude must be a whole number of metres from %1 to %2.</source>
        <translation>Nadmorská výška musí byť celé číslo metrov od %1 do %2.</translation>
    </message>
    <message>
        <source>The latitude must be a number from -90 to 90 (north positive).</source>
        <translation>Zemepisná šírka musí byť číslo od -90 do 90 (sever kladne).</translation>
    </message>
    <message>
        <source>The longitude must be a number from -180 to 180 (east positive).</source>
        <translation>Zemepisná dĺžka musí byť číslo od -180 do 180 (východ kladne).</translation>
    </message>
    <message>
        <source>Enter the proxy&apos;s host name, or choose No Proxy.</source>
        <translation>Zadajte názov hostiteľa proxy alebo zvoľte Bez proxy.</translation>
    </message>
    <message>
        <source>The station name is 1 to 64 letters, digits, dots, dashes or underscores.</source>
        <translation>Názov stanice má 1 až 64 písmen, číslic, bodiek, pomlčiek alebo podčiarkovníkov.</translation>
    </message>
    <message>
        <source>The station key is one word of letters, digits and symbols, as the server gave it.</source>
        <translation>Kľúč stanice je jedno slovo z písmen, číslic a znakov, ako ho vydal server.</translation>
    </message>
    <message>
        <source>A station key needs the station&apos;s name.</source>
        <translation>Ku kľúču stanice patrí aj názov stanice.</translation>
    </message>
    <message>
        <source>Text Color</source>
        <translation>Farba textu</translation>
    </message>
    <message>
        <source>Panel Color</source>
        <translation>Farba panelu</translation>
    </message>
    <message>
        <source>Weather station not reached</source>
        <translation>Meteostanica nie je dostupná</translation>
    </message>
    <message>
        <source>Orvanta cannot reach the weather station.

Check that the station is plugged in by USB and has batteries or power.

The station is opened for the user at the desktop by a udev rule. The orvanta package installs it. When Orvanta was built from its sources, install the rule once, from the source folder:

    sudo cp packaging/60-orvanta.rules /etc/udev/rules.d/
    sudo udevadm control --reload-rules
    sudo udevadm trigger

Then unplug the station and plug it in again.</source>
        <translation>Orvanta sa nevie spojiť s meteostanicou.

Skontrolujte, či je stanica pripojená cez USB a má batérie alebo napájanie.

Používateľovi pri pracovnej ploche sprístupňuje stanicu pravidlo udev. Balík orvanta ho inštaluje. Ak ste Orvantu zostavili zo zdrojových kódov, nainštalujte pravidlo raz, z priečinka so zdrojovými kódmi:

    sudo cp packaging/60-orvanta.rules /etc/udev/rules.d/
    sudo udevadm control --reload-rules
    sudo udevadm trigger

Potom stanicu odpojte a znova pripojte.</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Zavrieť</translation>
    </message>
    <message>
        <source>Open the Web &amp;Guide</source>
        <translation>Otvoriť &amp;návod na webe</translation>
    </message>
    <message>
        <source>Start at login could not be changed: %1</source>
        <translation>Spúšťanie pri prihlásení sa nedalo zmeniť: %1</translation>
    </message>
    <message>
        <source>This computer&apos;s clock is %1 now; times on screen follow the computer.</source>
        <translation>Hodiny tohto počítača idú teraz podľa %1; časy na obrazovke sa riadia počítačom.</translation>
    </message>
    <message>
        <source>This computer&apos;s clock is %1 now (summer time; in winter %2); times on screen follow the computer.</source>
        <translation>Hodiny tohto počítača idú teraz podľa %1 (letný čas; v zime %2); časy na obrazovke sa riadia počítačom.</translation>
    </message>
    <message>
        <source>This computer&apos;s clock is %1 now (summer time: %2); times on screen follow the computer.</source>
        <translation>Hodiny tohto počítača idú teraz podľa %1 (letný čas: %2); časy na obrazovke sa riadia počítačom.</translation>
    </message>
</context>
<context>
    <name>web</name>
    <message>
        <source>Web Image:</source>
        <translation>Webový obrázok:</translation>
    </message>
    <message>
        <source>it is no PNG, JPEG or GIF picture</source>
        <translation>nie je to obrázok PNG, JPEG ani GIF</translation>
    </message>
    <message>
        <source>the picture is too large or damaged</source>
        <translation>obrázok je príliš veľký alebo poškodený</translation>
    </message>
    <message>
        <source>the picture could not be decoded</source>
        <translation>obrázok sa nepodarilo dekódovať</translation>
    </message>
    <message>
        <source>the answer is too large</source>
        <translation>odpoveď je príliš veľká</translation>
    </message>
    <message>
        <source>the server did not answer in time</source>
        <translation>server neodpovedal včas</translation>
    </message>
    <message>
        <source>the server answered %1</source>
        <translation>server odpovedal %1</translation>
    </message>
    <message>
        <source>no connection</source>
        <translation>bez spojenia</translation>
    </message>
    <message>
        <source>not a web address</source>
        <translation>nie je to webová adresa</translation>
    </message>
    <message>
        <source>The picture could not be loaded: %1</source>
        <translation>Obrázok sa nepodarilo načítať: %1</translation>
    </message>
</context>
<context>
    <name>CwopPublisher</name>
    <message>
        <source>no login answer from %1 within %2 s</source>
        <translation>žiadna odpoveď na prihlásenie od %1 do %2 s</translation>
    </message>
    <message>
        <source>no connection to %1 within %2 s</source>
        <translation>žiadne spojenie s %1 do %2 s</translation>
    </message>
    <message>
        <source>the server address is not usable</source>
        <translation>adresa servera sa nedá použiť</translation>
    </message>
    <message>
        <source>%1 closed the connection before the report was sent</source>
        <translation>%1 ukončil spojenie pred odoslaním správy</translation>
    </message>
    <message>
        <source>%1 said more than a login answer</source>
        <translation>%1 poslal viac než odpoveď na prihlásenie</translation>
    </message>
</context>
<context>
    <name>HttpPublisher</name>
    <message>
        <source>the upload address is not usable</source>
        <translation>adresa na odosielanie sa nedá použiť</translation>
    </message>
    <message>
        <source>no answer from %1 within %2 s</source>
        <translation>žiadna odpoveď od %1 do %2 s</translation>
    </message>
    <message>
        <source>the answer from %1 was too long</source>
        <translation>odpoveď od %1 bola príliš dlhá</translation>
    </message>
    <message>
        <source>%1 could not be reached</source>
        <translation>%1 sa nedá zastihnúť</translation>
    </message>
    <message>
        <source>HTTP status %1</source>
        <translation>stav HTTP %1</translation>
    </message>
    <message>
        <source>already had this reading</source>
        <translation>toto meranie už mala</translation>
    </message>
    <message>
        <source>HTTP status %1: %2</source>
        <translation>stav HTTP %1: %2</translation>
    </message>
</context>
<context>
    <name>ServicePublishers</name>
    <message>
        <source>no reading to send yet</source>
        <translation>zatiaľ niet merania na odoslanie</translation>
    </message>
</context>
<context>
    <name>ServicesPage</name>
    <message>
        <source>Station ID, like KXXCITY12</source>
        <translation>ID stanice, napr. KXXCITY12</translation>
    </message>
    <message>
        <source>Station ID</source>
        <translation>ID stanice</translation>
    </message>
    <message>
        <source>Site ID</source>
        <translation>ID miesta</translation>
    </message>
    <message>
        <source>Callsign or CWOP ID, like CW1234</source>
        <translation>Volacia značka alebo ID CWOP, napr. CW1234</translation>
    </message>
    <message>
        <source>Share the readings with %1</source>
        <translation>Posielať merania do siete %1</translation>
    </message>
    <message>
        <source>Passcode (-1: none)</source>
        <translation>Prístupový kód (-1: žiadny)</translation>
    </message>
    <message>
        <source>Authentication key</source>
        <translation>Overovací kľúč</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Kľúč</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Vyskúšať</translation>
    </message>
    <message>
        <source>Rapid fire</source>
        <translation>Rýchle posielanie</translation>
    </message>
    <message>
        <source>Not sent: %1</source>
        <translation>Neodoslané: %1</translation>
    </message>
    <message>
        <source>Sending the latest reading…</source>
        <translation>Posiela sa posledné meranie…</translation>
    </message>
    <message>
        <source>Services</source>
        <translation>Služby</translation>
    </message>
    <message>
        <source>Off.</source>
        <translation>Vypnuté.</translation>
    </message>
    <message>
        <source>Off: %1.</source>
        <translation>Vypnuté: %1.</translation>
    </message>
    <message>
        <source>On: waiting for the next reading.</source>
        <translation>Zapnuté: čaká sa na ďalšie meranie.</translation>
    </message>
    <message>
        <source>Test: the reading of %1 was accepted at %2.</source>
        <translation>Skúška: meranie z %1 bolo prijaté o %2.</translation>
    </message>
    <message>
        <source>Last reading (%1) accepted at %2.</source>
        <translation>Posledné meranie (%1) prijaté o %2.</translation>
    </message>
    <message>
        <source>The network said: %1.</source>
        <translation>Sieť odpovedala: %1.</translation>
    </message>
    <message>
        <source>Test failed at %1: %2.</source>
        <translation>Skúška zlyhala o %1: %2.</translation>
    </message>
    <message>
        <source>Error at %1: %2.</source>
        <translation>Chyba o %1: %2.</translation>
    </message>
    <message>
        <source>Backing off for %1 min: next try after %2.</source>
        <translation>Čaká sa %1 min: ďalší pokus po %2.</translation>
    </message>
</context>
<context>
    <name>MqttPage</name>
    <message>
        <source>MQTT (Home Assistant)</source>
        <translation>MQTT (Home Assistant)</translation>
    </message>
    <message>
        <source>Publish the readings on an MQTT broker</source>
        <translation>Zverejňovať merania na brokeri MQTT</translation>
    </message>
    <message>
        <source>Broker, like homeassistant.local</source>
        <translation>Broker, napr. homeassistant.local</translation>
    </message>
    <message>
        <source>TLS</source>
        <translation>TLS</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Hostiteľ</translation>
    </message>
    <message>
        <source>The system&apos;s certificate authorities</source>
        <translation>Certifikačné autority systému</translation>
    </message>
    <message>
        <source>CA file</source>
        <translation>Súbor CA</translation>
    </message>
    <message>
        <source>Username (none: anonymous)</source>
        <translation>Používateľ (žiadny: anonymne)</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Heslo</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Účet</translation>
    </message>
    <message>
        <source>Topic</source>
        <translation>Téma</translation>
    </message>
    <message>
        <source>Announce the sensors to Home Assistant</source>
        <translation>Ohlásiť snímače aplikácii Home Assistant</translation>
    </message>
    <message>
        <source>Discovery prefix</source>
        <translation>Predpona pre objavenie</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Vyskúšať</translation>
    </message>
    <message>
        <source>Not tried: %1</source>
        <translation>Nevyskúšané: %1</translation>
    </message>
    <message>
        <source>Connecting to %1…</source>
        <translation>Pripája sa k %1…</translation>
    </message>
    <message>
        <source>MQTT: the port &quot;%1&quot; is not a number from 1 to 65535</source>
        <translation>MQTT: port &quot;%1&quot; nie je číslo od 1 do 65535</translation>
    </message>
    <message>
        <source>Off.</source>
        <translation>Vypnuté.</translation>
    </message>
    <message>
        <source>Off: %1.</source>
        <translation>Vypnuté: %1.</translation>
    </message>
    <message>
        <source>Test: %1 accepted the connection at %2.</source>
        <translation>Skúška: %1 prijal spojenie o %2.</translation>
    </message>
    <message>
        <source>Connected to %1 since %2.</source>
        <translation>Pripojené k %1 od %2.</translation>
    </message>
    <message>
        <source>Test failed at %1: %2: %3.</source>
        <translation>Skúška zlyhala o %1: %2: %3.</translation>
    </message>
    <message>
        <source>Not connected to %1 (%2, at %3); trying again.</source>
        <translation>Nepripojené k %1 (%2, o %3); skúša sa znova.</translation>
    </message>
    <message>
        <source>MQTT</source>
        <translation>MQTT</translation>
    </message>
</context>
<context>
    <name>MqttPublisher</name>
    <message>
        <source>no answer within %1 s</source>
        <translation>žiadna odpoveď do %1 s</translation>
    </message>
</context>
<context>
    <name>UnitsPage</name>
    <message>
        <source>Units</source>
        <translation>Jednotky</translation>
    </message>
    <message>
        <source>degrees Celsius (°C)</source>
        <translation>stupne Celzia (°C)</translation>
    </message>
    <message>
        <source>degrees Fahrenheit (°F)</source>
        <translation>stupne Fahrenheita (°F)</translation>
    </message>
    <message>
        <source>hectopascals (hPa)</source>
        <translation>hektopascaly (hPa)</translation>
    </message>
    <message>
        <source>inches of mercury (inHg)</source>
        <translation>palce ortuťového stĺpca (inHg)</translation>
    </message>
    <message>
        <source>millimetres of mercury (mmHg)</source>
        <translation>milimetre ortuťového stĺpca (mmHg)</translation>
    </message>
    <message>
        <source>metres per second (m/s)</source>
        <translation>metre za sekundu (m/s)</translation>
    </message>
    <message>
        <source>kilometres per hour (km/h)</source>
        <translation>kilometre za hodinu (km/h)</translation>
    </message>
    <message>
        <source>miles per hour (mph)</source>
        <translation>míle za hodinu (mph)</translation>
    </message>
    <message>
        <source>knots (kn)</source>
        <translation>uzly (kn)</translation>
    </message>
    <message>
        <source>Beaufort force (Bft)</source>
        <translation>stupne Beaufortovej stupnice (Bft)</translation>
    </message>
    <message>
        <source>millimetres (mm)</source>
        <translation>milimetre (mm)</translation>
    </message>
    <message>
        <source>inches (in)</source>
        <translation>palce (in)</translation>
    </message>
    <message>
        <source>&amp;Temperature:</source>
        <translation>&amp;Teplota:</translation>
    </message>
    <message>
        <source>&amp;Pressure:</source>
        <translation>T&amp;lak:</translation>
    </message>
    <message>
        <source>&amp;Wind:</source>
        <translation>&amp;Vietor:</translation>
    </message>
    <message>
        <source>&amp;Rain:</source>
        <translation>Z&amp;rážky:</translation>
    </message>
    <message>
        <source>M&amp;etric</source>
        <translation>M&amp;etrické</translation>
    </message>
    <message>
        <source>Metric with m/&amp;s</source>
        <translation>Metrické s m/&amp;s</translation>
    </message>
    <message>
        <source>&amp;US</source>
        <translation>&amp;USA</translation>
    </message>
    <message>
        <source>The files, the archive and the uploads keep °C, hPa, m/s and mm.</source>
        <translation>Súbory, archív a odosielané údaje zostávajú v °C, hPa, m/s a mm.</translation>
    </message>
</context>
<context>
    <name>FeelsLike</name>
    <message>
        <source>Dew point: %1</source>
        <translation>Rosný bod: %1</translation>
    </message>
    <message>
        <source>Feels like: %1</source>
        <translation>Pocitová teplota: %1</translation>
    </message>
    <message>
        <source>Wind chill: %1</source>
        <translation>Ochladenie vetrom: %1</translation>
    </message>
    <message>
        <source>Heat index: %1</source>
        <translation>Tepelný index: %1</translation>
    </message>
</context>
</TS>
