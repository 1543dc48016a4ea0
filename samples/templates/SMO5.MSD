; Map sheet 5 000: the map, its frame, legend, title, scale, neighbours and grid corners

[TDesktop]
NAME=SMO 5 000
MinX=0
MinY=0
MaxX=0.76
MaxY=0.55
PenStyle=psClear
BrushColor=16777215
END

[TView]
NAME=SMO5
MinX=0.05
MinY=0.07
MaxX=0.55
MaxY=0.47
Scale=0
ReadAfter=False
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

[TDrawRectangle]
NAME=Frame
MinX=0.05
MinY=0.07
MaxX=0.55
MaxY=0.47
PenWidth=0.0006
BrushStyle=bsClear
END

[TTextBlock]
NAME=Legend
MinX=0.615
MinY=0.25
MaxX=0.755
MaxY=0.47
Text=
FontName=Arial
TextHeight=0.009
FontStyle=0
Charset=238
LineHeight=0.014
FileName=../templates/Legenda5.txt
END

[TText]
NAME=Title
MinX=0.05
MinY=0.51
MaxX=0.4
MaxY=0.537
Text=?:Název listu
FontName=Arial
TextHeight=0.02
FontStyle=1
Charset=238
END

[TText]
NAME=Number
MinX=0.42
MinY=0.51
MaxX=0.55
MaxY=0.537
Text=
FontName=Arial
TextHeight=0.018
FontStyle=1
Charset=238
END

[TText]
NAME=ScaleText
MinX=0.25
MinY=0.018
MaxX=0.4
MaxY=0.032
Text=Mìøítko 1:5 000
FontName=Arial
TextHeight=0.01
FontStyle=0
Charset=238
END

[TText]
NAME=North
MinX=0.27
MinY=0.478
MaxX=0.45
MaxY=0.492
Text=
FontName=Arial
TextHeight=0.01
FontStyle=0
Charset=238
END

[TText]
NAME=South
MinX=0.27
MinY=0.046
MaxX=0.45
MaxY=0.06
Text=
FontName=Arial
TextHeight=0.01
FontStyle=0
Charset=238
END

[TText]
NAME=West
MinX=0.005
MinY=0.26
MaxX=0.045
MaxY=0.274
Text=
FontName=Arial
TextHeight=0.01
FontStyle=0
Charset=238
END

[TText]
NAME=East
MinX=0.555
MinY=0.26
MaxX=0.61
MaxY=0.274
Text=
FontName=Arial
TextHeight=0.01
FontStyle=0
Charset=238
END

[TText]
NAME=GridWest
MinX=0.05
MinY=0.054
MaxX=0.12
MaxY=0.065
Text=
FontName=Arial
TextHeight=0.009
FontStyle=0
Charset=238
END

[TText]
NAME=GridEast
MinX=0.5
MinY=0.054
MaxX=0.55
MaxY=0.065
Text=
FontName=Arial
TextHeight=0.009
FontStyle=0
Charset=238
END

[TText]
NAME=GridSouth
MinX=0.005
MinY=0.071
MaxX=0.045
MaxY=0.08
Text=
FontName=Arial
TextHeight=0.009
FontStyle=0
Charset=238
END

[TText]
NAME=GridNorth
MinX=0.005
MinY=0.461
MaxX=0.045
MaxY=0.47
Text=
FontName=Arial
TextHeight=0.009
FontStyle=0
Charset=238
END

[TText]
NAME=Author
MinX=0.42
MinY=0.018
MaxX=0.55
MaxY=0.032
Text=
FontName=Arial
TextHeight=0.01
FontStyle=0
Charset=238
END

[TView]
NAME=MAIN
MinX=0.43
MinY=0.36
MaxX=0.54
MaxY=0.46
Scale=1000000
ReadAfter=True
ZEME=ostravsko.gpkg|zeme
HRANICE=ostravsko.gpkg|hranice
END

END

