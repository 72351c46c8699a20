#!/usr/bin/env bash
# Sample data of elsterlink: its working folder with settings and status,
# one payroll client and one accounting client with a few periods of 2013
# (input files, sent copies) and the supplier data of both programs.
set -euo pipefail
dest=${1:?Zielordner fehlt}
cd "$dest/ZORVI"

crlf() { printf '%s\r\n' "$@"; }

# Working folder konf[1] + "elsterlink\": settings and transfer status.
mkdir -p elsterlink
{
  crlf '[install]' 'proxyactiv=0' 'proxyIP=' 'proxyPort=0' 'proxyauthent=0' 'proxyusername=' \
       'proxypassword=' 'KeyErzeugen=0' 'AutoVerbinden=0' 'BeiEndeWarnen=1' 'URL=0' \
       '; Adresse eines lokalen Testservers, z. B. http://127.0.0.1:8080' 'TestURL='
  crlf '[signatur]' 'SignaturAuth=0' 'SigUser_id=1' 'SigUser_Vorname=Anna' 'SigUser_Name=Muster' 'SigSpeicher=0'
  crlf '[ND-TIKET]' 'ndt=1'
  crlf '[KLEBER]' 'ort=Musterstadt' 'sb=Frau Muster' 'telefon=0123 45678'
} > elsterlink/Elsterlink.ini
# Payroll tax returns 2013: January accepted, February failed, March a test;
# VAT returns 2013: January accepted.
crlf '[REQUEST]' 'LA0012013=013?????????' 'LA0012012=000000000000' 'FI0012013=0???????????' \
     > elsterlink/elsterlink_r.ini

# One input data file (the data part of one filing), ISO-8859-15, CR LF.
datenteil() { # file, Anmeldungssteuern art, version, period (YYYYMM)
  {
    crlf '<?xml version="1.0" encoding="ISO-8859-15"?>'
    crlf '<DatenTeil>'
    crlf '  <Nutzdatenblock>'
    crlf '    <NutzdatenHeader version="9">'
    crlf '      <NutzdatenTicket>1</NutzdatenTicket>'
    crlf '      <Empfaenger id="F">9198</Empfaenger>'
    printf '      <DatenLieferant>Muster Bau GmbH;Musterstadt;</DatenLieferant>\r\n'
    crlf '    </NutzdatenHeader>'
    crlf '    <Nutzdaten>'
    crlf "      <Anmeldungssteuern art=\"$2\" version=\"$3\">"
    printf '        <DatenLieferant><Name>Muster Bau GmbH</Name><Strasse>M\xfchlenweg 3</Strasse><PLZ>12345</PLZ><Ort>Musterstadt</Ort></DatenLieferant>\r\n'
    crlf "        <Erstellungsdatum>${4}10</Erstellungsdatum>"
    crlf '        <Steuerfall>'
    crlf "        <Zeitraum>${4: -2}</Zeitraum>"
    crlf '        <Kz42>1234.56</Kz42>'
    crlf '        </Steuerfall>'
    crlf '      </Anmeldungssteuern>'
    crlf '    </Nutzdaten>'
    crlf '  </Nutzdatenblock>'
    crlf '</DatenTeil>'
  } > "$1"
}

# The client and year file of the payroll or accounting program.
jahresdatei() { # folder, with the accounting periods (0/1)
  {
    crlf '[NutzdatenHeader]'
    printf 'LieferantName=Muster Bau GmbH\r\nLieferantAp=Anna Muster\r\nLieferantTelefon=0123 45678\r\n'
    printf 'LieferantEMail=buero@muster-bau.example\r\nLieferantOrt=Musterstadt\r\nLieferantPLZ=12345\r\n'
    printf 'LieferantStrasse=M\xfchlenweg 3\r\nLieferantLand=Deutschland\r\n'
    if [ "$2" = 1 ]; then
      crlf '[ledgazeitraum]'
      for n in 01 02 03 04 05 06 07 08 09 10 11 12; do crlf "periode$n=$n/2013"; done
    fi
  } > "$1/elsterlink.ini"
}

# Payroll data below konf[1] + "lohn\": client 001, years 2012 and 2013.
lohn=lohn/001/2013
mkdir -p "$lohn/send" lohn/001/2012/send
jahresdatei "$lohn" 0
jahresdatei lohn/001/2012 0
for p in 01 02 03 04; do datenteil "$lohn/LSTA$p.xml" LStA 201301 "2013$p"; done
for p in 01 02 03; do cp "$lohn/LSTA$p.xml" "$lohn/send/SEND$p.xml"; done
for p in 01 02 03 04 05 06 07 08 09 10 11 12; do
  datenteil "lohn/001/2012/LSTA$p.xml" LStA 201201 "2012$p"
  cp "lohn/001/2012/LSTA$p.xml" "lohn/001/2012/send/SEND$p.xml"
done
{
  printf '1           M\xfcller, Hans\r\n'
  printf '2           Schmidt, Eva\r\n'
  printf '15          Yilmaz, Deniz\r\n'
} > "$lohn/id_elster2.txt"

# Accounting data below konf[13]: client 001, year 2013.
fibu=ELSTER/001/2013
mkdir -p "$fibu/send"
jahresdatei "$fibu" 1
for p in 01 02; do datenteil "$fibu/USTVA$p.xml" UStVA 201301 "2013$p"; done
cp "$fibu/USTVA01.xml" "$fibu/send/SEND01.xml"
