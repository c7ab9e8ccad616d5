#!/usr/bin/env python3
"""Writes the sample exports beside this script, in the forms the webmaster
tools document and as spreadsheets save them again. Their pages are those of
the tests' seeded history (https://q<k>.test/example.com), a few others, and
no one's real data. Run it again after changing a sample here."""
import pathlib

here = pathlib.Path(__file__).resolve().parent


def write(name, text, encoding, newline="\r\n", bom=b""):
    data = text.replace("\n", newline).encode(encoding)
    (here / name).write_bytes(bom + data)


# Google Search Console, Links, "Latest links", as exported: UTF-8 with a BOM.
write("google-latest-links.csv", """Linking page,Last crawled
https://q7.test/example.com,2024-03-01
http://www.q14.test/example.com/,2024-02-20
https://q3.test/some/other/page,2024-01-05
https://blog.unrelated.example/post?id=1,2024-03-02
https://q7.test/example.com,2024-03-01
""", "utf-8", bom=b"\xef\xbb\xbf")

# The same report in German, saved again by a spreadsheet of that locale:
# ";" between quoted fields, day-first dates, no BOM, LF.
write("google-latest-links-de.csv", """"Verweisende Seite";"Zuletzt gecrawlt"
"https://q21.test/example.com";"01.03.2024"
"https://q22.test/x?a=1;b=2";"15.02.2024"
"https://elsewhere.example/";"02.01.2024"
""", "utf-8", newline="\n")

# "Top linking sites": a site a line, with counts.
write("google-top-linking-sites.csv", """Site,Linking pages,Target pages
q35.test,3,1
www.q42.test,1,1
unrelated.example,10,2
""", "utf-8")

# Latest links saved by a spreadsheet as "Unicode text": UTF-16 LE with a
# BOM, tabs, month-first dates.
write("google-latest-links-utf16le.txt", """Linking page\tLast crawled
https://q28.test/example.com\t3/1/2024
https://q29.test/example.com\t2/20/2024
""", "utf-16-le", bom=b"\xff\xfe")

# Bing Webmaster Tools, inbound links.
write("bing-inbound-links.csv", """Source Url,Target Url,Anchor Text
https://q49.test/example.com,https://example.com/,"Example, the site"
https://q50.test/example.com,https://www.example.com/about,example.com
https://q51.test/another.test,https://another.test/,another
""", "utf-8", newline="\n")

# The same in UTF-16 BE with a BOM.
write("bing-inbound-links-utf16be.csv", """Source Url,Target Url,Anchor Text
https://q45.test/example.com,https://example.com/,example
https://nowhere.example/page,https://example.com/,example
""", "utf-16-be", bom=b"\xfe\xff")

# Baidu's 外链分析, as assumed here: the linking page, the page linked to,
# the day it was found; UTF-8 with a BOM.
write("baidu-links.csv", """链接地址,被链接页面,发现时间
http://q40.test/example.com,http://example.com/,2024-03-03
https://例子.test/页面,http://example.com/,2024-03-04
""", "utf-8", bom=b"\xef\xbb\xbf")

# Its other column names, saved by a spreadsheet as UTF-16 LE text.
write("baidu-links-utf16le.txt", """外链网址\t被链接页面\t发现时间
https://q20.test/example.com\thttp://example.com/\t2024/3/1
https://q25.test/example.com\thttp://other.example/\t2024/3/2
""", "utf-16-le", bom=b"\xff\xfe")

# Refused: a Baidu export saved as GBK, a file with NUL bytes, and a
# Search Console export that holds no addresses (its queries).
write("refused-gbk.csv", """链接地址,被链接页面,发现时间
http://q40.test/example.com,http://example.com/,2024-03-03
""", "gbk")
(here / "refused-binary.csv").write_bytes(
    b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR" + bytes(range(256)))
write("refused-wrong-form.csv", """Top queries,Clicks,Impressions,CTR,Position
example,12,340,3.5%,8.1
example site,3,90,3.3%,12.4
""", "utf-8")
