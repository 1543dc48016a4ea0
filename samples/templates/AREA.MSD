; The whole sample area on one page at 1:100 000, the source of the multi-page desktop

[TDesktop]
NAME=Oblast
MinX=0
MinY=0
MaxX=0.77
MaxY=0.62
PenStyle=psClear
BrushColor=16777215
END

[TView]
NAME=MAIN
MinX=0.01
MinY=0.01
MaxX=0.76
MaxY=0.61
Scale=0
ReadAfter=True
ZEME_CZ=ostravsko.gpkg|zeme
@CONDITION=a3='CZE'
ZEME_PL=ostravsko.gpkg|zeme
@CONDITION=a3='POL'
VODA=ostravsko.gpkg|voda
CESTY_4=ostravsko.gpkg|cesty
@CONDITION=delka<4000
CESTY_8=ostravsko.gpkg|cesty
@CONDITION=(delka>=4000)AND(delka<8000)
CESTY_12=ostravsko.gpkg|cesty
@CONDITION=delka>=8000
MISTA_BOD=ostravsko.gpkg|mista
MISTA=ostravsko.gpkg|mista|TEXT=nazev
HRANICE=ostravsko.gpkg|hranice
END
