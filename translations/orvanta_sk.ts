<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sk_SK">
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
