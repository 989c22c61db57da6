<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sk_SK">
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
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>E&amp;xit</source>
        <translation>U&amp;končiť</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Súbor</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Nastavenia</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Pomocník</translation>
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
        <source>About Authors</source>
        <translation>O autoroch</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>Upozornenie</translation>
    </message>
    <message>
        <source>Panel</source>
        <translation>Panel</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Zobraziť</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Skryť</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Uložiť</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Koniec</translation>
    </message>
    <message>
        <source>Authors</source>
        <translation>Autori</translation>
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
        <source>History…</source>
        <translation>História…</translation>
    </message>
</context>
<context>
    <name>Panel</name>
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
</context>
<context>
    <name>settings</name>
    <message>
        <source>settings</source>
        <translation>Nastavenia</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Zrušiť</translation>
    </message>
    <message>
        <source>General settings</source>
        <translation>Všeobecné</translation>
    </message>
    <message>
        <source>Altitude :</source>
        <translation>Nadm. výška:</translation>
    </message>
    <message>
        <source>[m.a.s.l.]</source>
        <translation>[m n. m.]</translation>
    </message>
    <message>
        <source>Reading Time:</source>
        <translation>Interval čítania:</translation>
    </message>
    <message>
        <source>[minutes]</source>
        <translation>[minúty]</translation>
    </message>
    <message>
        <source>Latitude:</source>
        <translation>Zem. šírka:</translation>
    </message>
    <message>
        <source>Longitude:</source>
        <translation>Zem. dĺžka:</translation>
    </message>
    <message>
        <source>Time Zone:</source>
        <translation>Časové pásmo:</translation>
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
        <source>Background:</source>
        <translation>Pozadie:</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Otvoriť</translation>
    </message>
    <message>
        <source>Style:</source>
        <translation>Štýl:</translation>
    </message>
    <message>
        <source>Panel</source>
        <translation>Panel</translation>
    </message>
    <message>
        <source>Text Color:</source>
        <translation>Farba textu:</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farba</translation>
    </message>
    <message>
        <source>Panel Color:</source>
        <translation>Farba panelu:</translation>
    </message>
    <message>
        <source>Opacity Panel:</source>
        <translation>Krytie panelu:</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Sieť</translation>
    </message>
    <message>
        <source>No Proxy</source>
        <translation>Bez proxy</translation>
    </message>
    <message>
        <source>Server Proxy HTTP:</source>
        <translation>HTTP proxy server:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Set Http Proxy:</source>
        <translation>Použiť HTTP proxy:</translation>
    </message>
    <message>
        <source>Web Server:</source>
        <translation>Webový server:</translation>
    </message>
    <message>
        <source>Access Code:</source>
        <translation>Prístupový kód:</translation>
    </message>
    <message>
        <source>Web Picture:</source>
        <translation>Webový obrázok:</translation>
    </message>
    <message>
        <source>Notice:</source>
        <translation>Upozornenie:</translation>
    </message>
    <message>
        <source>You must set permissions of the USB device!! In the application USERS AND GROUP on the Ubuntu. 
User XXX and ROOT is need to be add to ONE group.(sudo apt-get install gnome-system-tools)</source>
        <translation>Musíte nastaviť oprávnenia pre zariadenie USB! V Ubuntu v aplikácii POUŽÍVATELIA A SKUPINY 
musia byť používateľ XXX a ROOT pridaní do JEDNEJ skupiny. (sudo apt-get install gnome-system-tools)</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Clcik to Web Tutorial</source>
        <translation>Návod na webe</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>Otvoriť obrázok</translation>
    </message>
</context>
<context>
    <name>web</name>
    <message>
        <source>Web Image:</source>
        <translation>Webový obrázok:</translation>
    </message>
</context>
</TS>
