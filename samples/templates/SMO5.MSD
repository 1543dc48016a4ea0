; Map sheet 5 000: the map, its frame, title, scale, neighbours and grid corners

[TDesktop]
NAME=SMO 5 000
MinX=0
MinY=0
MaxX=0.6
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
ZEME=ostravsko.gpkg|zeme
HRANICE=ostravsko.gpkg|hranice
CESTY=ostravsko.gpkg|cesty
MISTA=ostravsko.gpkg|mista|TEXT=nazev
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

[TText]
NAME=Title
MinX=0.05
MinY=0.505
MaxX=0.4
MaxY=0.525
Text=?:Název listu
FontName=Arial
TextHeight=0.012
FontStyle=1
Charset=238
END

[TText]
NAME=Number
MinX=0.42
MinY=0.505
MaxX=0.55
MaxY=0.525
Text=
FontName=Arial
TextHeight=0.01
FontStyle=0
Charset=238
END

[TText]
NAME=ScaleText
MinX=0.25
MinY=0.02
MaxX=0.35
MaxY=0.03
Text=Mìøítko 1:5 000
FontName=Arial
TextHeight=0.006
FontStyle=0
Charset=238
END

[TText]
NAME=North
MinX=0.25
MinY=0.48
MaxX=0.35
MaxY=0.49
Text=
FontName=Arial
TextHeight=0.005
FontStyle=0
Charset=238
END

[TText]
NAME=South
MinX=0.25
MinY=0.045
MaxX=0.35
MaxY=0.055
Text=
FontName=Arial
TextHeight=0.005
FontStyle=0
Charset=238
END

[TText]
NAME=West
MinX=0.005
MinY=0.26
MaxX=0.045
MaxY=0.27
Text=
FontName=Arial
TextHeight=0.005
FontStyle=0
Charset=238
END

[TText]
NAME=East
MinX=0.555
MinY=0.26
MaxX=0.595
MaxY=0.27
Text=
FontName=Arial
TextHeight=0.005
FontStyle=0
Charset=238
END

[TText]
NAME=GridWest
MinX=0.05
MinY=0.055
MaxX=0.12
MaxY=0.065
Text=
FontName=Arial
TextHeight=0.004
FontStyle=0
Charset=238
END

[TText]
NAME=GridEast
MinX=0.48
MinY=0.055
MaxX=0.55
MaxY=0.065
Text=
FontName=Arial
TextHeight=0.004
FontStyle=0
Charset=238
END

[TText]
NAME=GridSouth
MinX=0.005
MinY=0.07
MaxX=0.045
MaxY=0.08
Text=
FontName=Arial
TextHeight=0.004
FontStyle=0
Charset=238
END

[TText]
NAME=GridNorth
MinX=0.005
MinY=0.46
MaxX=0.045
MaxY=0.47
Text=
FontName=Arial
TextHeight=0.004
FontStyle=0
Charset=238
END

[TText]
NAME=Author
MinX=0.42
MinY=0.02
MaxX=0.55
MaxY=0.03
Text=
FontName=Arial
TextHeight=0.005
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

