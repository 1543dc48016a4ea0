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
ZEME=ostravsko.gpkg|zeme
HRANICE=ostravsko.gpkg|hranice
CESTY=ostravsko.gpkg|cesty
MISTA=ostravsko.gpkg|mista|TEXT=nazev
END
